// What registering the module writes to the class registry and what
// unregistering removes: the class with this module as its in-process
// server (threading model Apartment), the programmatic identifier, the
// default interface and the type library. Nothing else is touched.
#pragma once

#include <filesystem>

#include "com/result.h"

namespace vorel::component {

com::HResult RegisterBook(const std::filesystem::path& module_file);
com::HResult UnregisterBook();

}  // namespace vorel::component
