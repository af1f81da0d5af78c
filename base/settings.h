// Process-wide settings, the stand-in for the machine's configuration that
// a module reads: the host's command line sets them before it serves, and
// components read them with their own defaults. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace vorel::settings {

void Set(std::string_view name, std::string_view value);
void Clear(std::string_view name);
// The setting's value, or `fallback` when it was never set.
std::string Get(std::string_view name, std::string_view fallback);

}  // namespace vorel::settings
