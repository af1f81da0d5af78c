// The module's four plain C entry points, the only symbols it shows (see
// exports.map), and the version block a tool can read
// (`readelf -p .vorel_version`). No exception leaves an entry point.
#include <dlfcn.h>

#include <filesystem>

#include "component/book_factory.h"
#include "component/export_guard.h"
#include "component/identity.h"
#include "component/module_state.h"
#include "component/registration.h"

namespace {

using vorel::com::Guid;
using vorel::com::HResult;

// File and product version 1.00; the module registers itself.
[[gnu::used, gnu::section(".vorel_version")]] const char kVersionBlock[] =
    "FileVersion=1.00\0ProductVersion=1.00\0OLESelfRegister\0OriginalFilename=libvorel_book.so";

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

[[gnu::visibility("default")]] std::int32_t DllRegisterServer() noexcept {
  return vorel::component::GuardedExport(HResult::kRegistryFailed, [] {
    const auto file = ThisModuleFile();
    if (file.empty()) return HResult::kRegistryFailed;
    return vorel::component::RegisterBook(file);
  });
}

[[gnu::visibility("default")]] std::int32_t DllUnregisterServer() noexcept {
  return vorel::component::GuardedExport(HResult::kRegistryFailed,
                                         [] { return vorel::component::UnregisterBook(); });
}

[[gnu::visibility("default")]] std::int32_t DllGetClassObject(const Guid* clsid, const Guid* iid,
                                                              void** out) noexcept {
  return vorel::component::GuardedExport(HResult::kFail, [&] {
    if (out == nullptr || clsid == nullptr || iid == nullptr) return HResult::kPointer;
    *out = nullptr;
    if (!(*clsid == vorel::component::kClsIdBook)) return HResult::kClassNotAvailable;
    return vorel::component::TheBookFactory().QueryInterface(*iid, out);
  });
}

[[gnu::visibility("default")]] std::int32_t DllCanUnloadNow() noexcept {
  return vorel::component::GuardedExport(HResult::kFail, [] {
    return vorel::component::module_state::CanUnload() ? HResult::kOk : HResult::kFalse;
  });
}

}  // extern "C"
