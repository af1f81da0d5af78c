// The machine's registry of classes, the stand-in for the system registry
// that registration tools and object creation use: keys (case-insensitive
// paths such as "CLSID\{...}\InprocServer32") holding named text values,
// "@" naming a key's default value. Kept in one text file per installation
// whose location is the setting kRegistryFileSetting (the vorel program sets
// it to registry.ini in the data folder; unset: registry.ini in the working
// folder). Every call reads the file afresh; writes replace it atomically
// under a file lock, so processes and threads may share it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "com/result.h"

namespace vorel::com::registry {

inline constexpr std::string_view kRegistryFileSetting = "vorel.com.RegistryFile";
inline constexpr std::string_view kDefaultValue = "@";

std::filesystem::path Location();

// Sets the value `name` of `key`, making the key if needed.
HResult SetValue(std::string_view key, std::string_view name, std::string_view value);
// The value, or nullopt when the key or the value is missing.
std::optional<std::string> GetValue(std::string_view key, std::string_view name);
// Removes the key with all its values and subkeys; kFalse when it was missing.
HResult DeleteKey(std::string_view key);

}  // namespace vorel::com::registry
