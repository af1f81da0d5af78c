// The module's four plain C entry points, the only symbols it shows, and
// the version block a tool can read (`readelf -p .vorel_version`).
#include <dlfcn.h>

#include <filesystem>

#include "component/book_factory.h"
#include "component/identity.h"
#include "component/module_state.h"
#include "component/registration.h"

namespace {

using vorel::com::Guid;
using vorel::com::HResult;

// File and product version 1.00; the module registers itself.
[[gnu::used, gnu::section(".vorel_version")]] const char kVersionBlock[] =
    "FileVersion=1.00\0ProductVersion=1.00\0OLESelfRegister\0OriginalFilename=libvorel_book.so";

std::int32_t Code(HResult hr) { return static_cast<std::int32_t>(hr); }

std::filesystem::path ThisModuleFile() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&ThisModuleFile), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::error_code ec;
  auto file = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::filesystem::path(info.dli_fname) : file;
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] std::int32_t DllRegisterServer() {
  const auto file = ThisModuleFile();
  if (file.empty()) return Code(HResult::kRegistryFailed);
  return Code(vorel::component::RegisterBook(file));
}

[[gnu::visibility("default")]] std::int32_t DllUnregisterServer() {
  return Code(vorel::component::UnregisterBook());
}

[[gnu::visibility("default")]] std::int32_t DllGetClassObject(const Guid* clsid, const Guid* iid,
                                                              void** out) {
  if (out == nullptr || clsid == nullptr || iid == nullptr) return Code(HResult::kPointer);
  *out = nullptr;
  if (!(*clsid == vorel::component::kClsIdBook)) return Code(HResult::kClassNotAvailable);
  return Code(vorel::component::TheBookFactory().QueryInterface(*iid, out));
}

[[gnu::visibility("default")]] std::int32_t DllCanUnloadNow() {
  return Code(vorel::component::module_state::CanUnload() ? HResult::kOk : HResult::kFalse);
}

}  // extern "C"
