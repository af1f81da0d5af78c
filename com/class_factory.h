// The class factory a module hands out for each of its classes, and the
// plain C entry points every in-process module exports.
#pragma once

#include <cstdint>

#include "com/unknown.h"

namespace vorel::com {

class IClassFactory : public IUnknown {
 public:
  static constexpr Guid kIid{
      0x7A1E0000, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

  // `outer` must be null: the classes of this layer don't aggregate.
  virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
  // Keeps the module loaded while locked; calls nest.
  virtual HResult LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The exports of a module, looked up by these names.
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";

using DllRegisterServerFn = std::int32_t (*)();
using DllUnregisterServerFn = std::int32_t (*)();
using DllGetClassObjectFn = std::int32_t (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = std::int32_t (*)();  // kOk: may unload; kFalse: not now

}  // namespace vorel::com
