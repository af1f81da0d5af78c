// The wall clock, as a seam: everything that needs "now" asks here, and
// tests may put a fixed time in its place. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>

#include "base/value.h"

namespace vorel::clock {

// The server's local time now.
DateTime LocalNow();
// Seconds since 1970 UTC now.
std::int64_t UnixNow();
// Local time of a moment given in seconds since 1970 UTC.
DateTime LocalTimeOf(std::int64_t unix_seconds);
// Tests: pin "now" to a moment, or give the real clock back with nullopt.
void SetForTesting(std::optional<std::int64_t> unix_seconds);

}  // namespace vorel::clock
