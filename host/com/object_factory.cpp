#include "host/com/object_factory.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/com/registry.h"

namespace vorel::com {
namespace {

HResult FromC(std::int32_t code) { return static_cast<HResult>(code); }

// The modules loaded for object creation, by file; guarded by mu.
struct LoadedModules {
  std::mutex mu;
  std::map<std::filesystem::path, std::shared_ptr<ModuleHandle>> by_file;
};

LoadedModules& Modules() {
  static LoadedModules modules;
  return modules;
}

HResult ModuleFor(const std::filesystem::path& file, std::shared_ptr<ModuleHandle>* out) {
  LoadedModules& m = Modules();
  std::lock_guard lock(m.mu);
  if (auto it = m.by_file.find(file); it != m.by_file.end()) {
    *out = it->second;
    return HResult::kOk;
  }
  auto module = std::make_shared<ModuleHandle>();
  if (HResult hr = ModuleHandle::Load(file, module.get()); Failed(hr)) return hr;
  m.by_file.emplace(file, module);
  *out = std::move(module);
  return HResult::kOk;
}

// Which registry file is in place: it is replaced whole on every write, so
// a write shows as another file, size or modification time.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_s = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_s = 0;
  std::int64_t changed_ns = 0;

  static FileIdentity Of(const std::filesystem::path& file) {
    struct stat status {};
    FileIdentity identity;
    if (::stat(file.c_str(), &status) != 0) return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified_s = status.st_mtim.tv_sec;
    identity.modified_ns = status.st_mtim.tv_nsec;
    identity.changed_s = status.st_ctim.tv_sec;
    identity.changed_ns = status.st_ctim.tv_nsec;
    return identity;
  }
  bool operator==(const FileIdentity&) const = default;
};

// The registry values object creation has read, kept until the file changes,
// so making an object costs no file read; guarded by mu.
struct RegistryLookups {
  std::mutex mu;
  std::filesystem::path file;
  FileIdentity identity;
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> values;
};

std::optional<std::string> RegistryValue(const std::string& key, std::string_view name) {
  static RegistryLookups* lookups = new RegistryLookups;  // lives as long as the process
  const std::filesystem::path file = registry::Location();
  // Looked at before the file is read: a change after this look is seen
  // by the next call, which finds another identity.
  const FileIdentity identity = FileIdentity::Of(file);
  std::pair<std::string, std::string> item(key, name);
  {
    std::lock_guard lock(lookups->mu);
    if (lookups->file != file || !(lookups->identity == identity)) {
      lookups->values.clear();
      lookups->file = file;
      lookups->identity = identity;
    }
    if (auto it = lookups->values.find(item); it != lookups->values.end()) return it->second;
  }
  std::optional<std::string> value = registry::GetValue(key, name);
  std::lock_guard lock(lookups->mu);
  if (lookups->file == file && lookups->identity == identity) lookups->values[item] = value;
  return value;
}

}  // namespace

HResult ClassIdFromProgId(std::string_view progid, Guid* clsid) {
  if (clsid == nullptr) return HResult::kPointer;
  auto text = RegistryValue(std::string(progid) + "\\CLSID", registry::kDefaultValue);
  if (!text) return HResult::kClassNotRegistered;
  auto parsed = Guid::Parse(*text);
  if (!parsed) return HResult::kClassNotRegistered;
  *clsid = *parsed;
  return HResult::kOk;
}

HResult ModulePathOf(const Guid& clsid, std::filesystem::path* module) {
  if (module == nullptr) return HResult::kPointer;
  auto path =
      RegistryValue("CLSID\\" + clsid.ToString() + "\\InprocServer32", registry::kDefaultValue);
  if (!path || path->empty()) return HResult::kClassNotRegistered;
  *module = *path;
  return HResult::kOk;
}

HResult GetClassObject(const Guid& clsid, const Guid& iid, void** out) {
  if (out == nullptr) return HResult::kPointer;
  *out = nullptr;
  std::filesystem::path file;
  if (HResult hr = ModulePathOf(clsid, &file); Failed(hr)) return hr;
  std::shared_ptr<ModuleHandle> module;
  if (HResult hr = ModuleFor(file, &module); Failed(hr)) return hr;
  return module->GetClassObject(clsid, iid, out);
}

HResult CreateInstance(const Guid& clsid, const Guid& iid, void** out) {
  if (out == nullptr) return HResult::kPointer;
  *out = nullptr;
  ComPtr<IClassFactory> factory;
  if (HResult hr = GetClassObject(clsid, IClassFactory::kIid, factory.PutVoid()); Failed(hr)) {
    return hr;
  }
  return factory->CreateInstance(nullptr, iid, out);
}

HResult CreateObject(std::string_view progid, ComPtr<IDispatch>* out) {
  if (out == nullptr) return HResult::kPointer;
  Guid clsid;
  if (HResult hr = ClassIdFromProgId(progid, &clsid); Failed(hr)) return hr;
  return CreateInstance(clsid, IDispatch::kIid, out->PutVoid());
}

void FreeUnusedModules() {
  LoadedModules& m = Modules();
  std::lock_guard lock(m.mu);
  for (auto it = m.by_file.begin(); it != m.by_file.end();) {
    if (it->second->CanUnloadNow() == HResult::kOk) {
      it = m.by_file.erase(it);
    } else {
      ++it;
    }
  }
}

HResult ModuleHandle::Load(const std::filesystem::path& file, ModuleHandle* out) {
  if (out == nullptr) return HResult::kPointer;
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return HResult::kClassNotAvailable;
  ModuleHandle m;
  m.handle_ = handle;
  m.register_ = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, kDllRegisterServer));
  m.unregister_ = reinterpret_cast<DllUnregisterServerFn>(::dlsym(handle, kDllUnregisterServer));
  m.get_class_object_ = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, kDllGetClassObject));
  m.can_unload_now_ = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(handle, kDllCanUnloadNow));
  if (!m.register_ || !m.unregister_ || !m.get_class_object_ || !m.can_unload_now_) {
    return HResult::kClassNotAvailable;  // m closes the handle
  }
  *out = std::move(m);
  return HResult::kOk;
}

ModuleHandle::~ModuleHandle() {
  if (handle_ != nullptr) ::dlclose(handle_);
}

ModuleHandle::ModuleHandle(ModuleHandle&& other) noexcept { *this = std::move(other); }

ModuleHandle& ModuleHandle::operator=(ModuleHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    register_ = std::exchange(other.register_, nullptr);
    unregister_ = std::exchange(other.unregister_, nullptr);
    get_class_object_ = std::exchange(other.get_class_object_, nullptr);
    can_unload_now_ = std::exchange(other.can_unload_now_, nullptr);
  }
  return *this;
}

HResult ModuleHandle::RegisterServer() const {
  return register_ ? FromC(register_()) : HResult::kUnexpected;
}
HResult ModuleHandle::UnregisterServer() const {
  return unregister_ ? FromC(unregister_()) : HResult::kUnexpected;
}
HResult ModuleHandle::GetClassObject(const Guid& clsid, const Guid& iid, void** out) const {
  return get_class_object_ ? FromC(get_class_object_(&clsid, &iid, out)) : HResult::kUnexpected;
}
HResult ModuleHandle::CanUnloadNow() const {
  return can_unload_now_ ? FromC(can_unload_now_()) : HResult::kOk;
}

}  // namespace vorel::com
