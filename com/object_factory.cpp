#include "com/object_factory.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "base/arrival_cache.h"
#include "base/request_arrival.h"
#include "com/registry.h"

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

// One look at which registry file is in place, taken before anything is
// read from it: a change after the look is seen by the next look, which
// finds another identity.
struct RegistryLook {
  std::filesystem::path file;
  FileIdentity identity;

  // For the request this thread answers (base/request_arrival.h), a look
  // this thread took after the request arrived serves it: a registration
  // made before the request is in it. Otherwise the file is looked at now.
  static RegistryLook Take() {
    thread_local ArrivalCache<std::filesystem::path, FileIdentity> last;
    RegistryLook look;
    look.file = registry::Location();
    look.identity =
        last.Get(look.file, ReadReuseNow(), [&look] { return FileIdentity::Of(look.file); });
    return look;
  }
};

// What a programmatic identifier led to: the class, and its module while
// the module stays loaded.
struct ResolvedClass {
  Guid clsid;
  std::weak_ptr<ModuleHandle> module;
};

// What object creation has read from the registry, kept until the file
// changes, so making an object costs one look at the file and no read.
struct RegistryLookups {
  std::mutex mu;  // guards all below
  std::filesystem::path file;
  FileIdentity identity;
  std::map<std::pair<std::string, std::string>, std::optional<std::string>> values;
  std::map<std::string, ResolvedClass, std::less<>> classes;  // by programmatic identifier

  static RegistryLookups& Instance() {
    static RegistryLookups* lookups = new RegistryLookups;  // lives as long as the process
    return *lookups;
  }
  // Forgets what was read from another file or version of it. REQUIRES: mu held.
  void SyncTo(const RegistryLook& look) {
    if (file != look.file || !(identity == look.identity)) {
      values.clear();
      classes.clear();
      file = look.file;
      identity = look.identity;
    }
  }
  bool IsOf(const RegistryLook& look) const {  // REQUIRES: mu held
    return file == look.file && identity == look.identity;
  }
};

std::optional<std::string> RegistryValue(const RegistryLook& look, const std::string& key,
                                         std::string_view name) {
  RegistryLookups& lookups = RegistryLookups::Instance();
  std::pair<std::string, std::string> item(key, name);
  {
    std::lock_guard lock(lookups.mu);
    lookups.SyncTo(look);
    if (auto it = lookups.values.find(item); it != lookups.values.end()) return it->second;
  }
  std::optional<std::string> value = registry::GetValue(key, name);
  std::lock_guard lock(lookups.mu);
  if (lookups.IsOf(look)) lookups.values[item] = value;
  return value;
}

HResult ClassIdIn(const RegistryLook& look, std::string_view progid, Guid* clsid) {
  auto text = RegistryValue(look, std::string(progid) + "\\CLSID", registry::kDefaultValue);
  if (!text) return HResult::kClassNotRegistered;
  auto parsed = Guid::Parse(*text);
  if (!parsed) return HResult::kClassNotRegistered;
  *clsid = *parsed;
  return HResult::kOk;
}

HResult ModulePathIn(const RegistryLook& look, const Guid& clsid, std::filesystem::path* module) {
  auto path = RegistryValue(look, "CLSID\\" + clsid.ToString() + "\\InprocServer32",
                            registry::kDefaultValue);
  if (!path || path->empty()) return HResult::kClassNotRegistered;
  *module = *path;
  return HResult::kOk;
}

HResult ModuleOfClass(const RegistryLook& look, const Guid& clsid,
                      std::shared_ptr<ModuleHandle>* module) {
  std::filesystem::path file;
  if (HResult hr = ModulePathIn(look, clsid, &file); Failed(hr)) return hr;
  return ModuleFor(file, module);
}

HResult CreateFromModule(const ModuleHandle& module, const Guid& clsid, const Guid& iid,
                         void** out) {
  ComPtr<IClassFactory> factory;
  if (HResult hr = module.GetClassObject(clsid, IClassFactory::kIid, factory.PutVoid());
      Failed(hr)) {
    return hr;
  }
  return factory->CreateInstance(nullptr, iid, out);
}

}  // namespace

HResult ClassIdFromProgId(std::string_view progid, Guid* clsid) {
  if (clsid == nullptr) return HResult::kPointer;
  return ClassIdIn(RegistryLook::Take(), progid, clsid);
}

HResult ModulePathOf(const Guid& clsid, std::filesystem::path* module) {
  if (module == nullptr) return HResult::kPointer;
  return ModulePathIn(RegistryLook::Take(), clsid, module);
}

HResult CreateObject(std::string_view progid, ComPtr<IDispatch>* out) {
  if (out == nullptr) return HResult::kPointer;
  const RegistryLook look = RegistryLook::Take();
  RegistryLookups& lookups = RegistryLookups::Instance();
  Guid clsid;
  std::shared_ptr<ModuleHandle> module;
  {
    std::lock_guard lock(lookups.mu);
    lookups.SyncTo(look);
    if (auto it = lookups.classes.find(progid); it != lookups.classes.end()) {
      clsid = it->second.clsid;
      module = it->second.module.lock();
    }
  }
  if (!module) {
    if (HResult hr = ClassIdIn(look, progid, &clsid); Failed(hr)) return hr;
    if (HResult hr = ModuleOfClass(look, clsid, &module); Failed(hr)) return hr;
    std::lock_guard lock(lookups.mu);
    if (lookups.IsOf(look)) lookups.classes[std::string(progid)] = {clsid, module};
  }
  return CreateFromModule(*module, clsid, IDispatch::kIid, out->PutVoid());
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
