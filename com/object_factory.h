// Making objects of registered classes: a programmatic identifier leads to
// a class identifier, the class identifier to its in-process module, the
// module's DllGetClassObject to the class factory, and the factory makes the
// object. Modules are loaded once and kept until FreeUnusedModules finds
// that they may go. Thread-safe.
#pragma once

#include <filesystem>
#include <string_view>

#include "com/class_factory.h"
#include "com/dispatch.h"
#include "com/guid.h"

namespace vorel::com {

// "vorel.book" -> its class identifier; kClassNotRegistered when unknown.
HResult ClassIdFromProgId(std::string_view progid, Guid* clsid);
// The module file registered as the class's in-process server.
HResult ModulePathOf(const Guid& clsid, std::filesystem::path* module);
// Makes one object of the class named by its programmatic identifier,
// through its module's class factory, and asks it for its dispatch interface.
HResult CreateObject(std::string_view progid, ComPtr<IDispatch>* out);
// Unloads every loaded module whose DllCanUnloadNow says it may go.
void FreeUnusedModules();

// A module opened directly from its file (as registration tools do), with
// its four exports; closed when let go.
class ModuleHandle {
 public:
  static HResult Load(const std::filesystem::path& file, ModuleHandle* out);
  ModuleHandle() = default;
  ~ModuleHandle();
  ModuleHandle(ModuleHandle&& other) noexcept;
  ModuleHandle& operator=(ModuleHandle&& other) noexcept;

  HResult RegisterServer() const;
  HResult UnregisterServer() const;
  HResult GetClassObject(const Guid& clsid, const Guid& iid, void** out) const;
  HResult CanUnloadNow() const;

 private:
  void* handle_ = nullptr;
  DllRegisterServerFn register_ = nullptr;
  DllUnregisterServerFn unregister_ = nullptr;
  DllGetClassObjectFn get_class_object_ = nullptr;
  DllCanUnloadNowFn can_unload_now_ = nullptr;
};

}  // namespace vorel::com
