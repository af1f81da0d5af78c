/*
 * Every reading of "now" goes through UnixNow, LocalNow too, so one pinned moment governs both.
 */
#include "base/clock.h"

#include <atomic>
#include <ctime>

namespace vorel::clock {
namespace {

// The lowest value marks "no pin", which leaves 0 and moments before 1970 free to be pinned.
constexpr std::int64_t kNotPinned = INT64_MIN;
std::atomic<std::int64_t> pinned{kNotPinned};

}  // namespace

std::int64_t UnixNow() {
  // Loaded once, so a change between the test and the return can't hand out the marker as a time.
  const std::int64_t p = pinned.load();
  return p == kNotPinned ? static_cast<std::int64_t>(std::time(nullptr)) : p;
}

DateTime LocalTimeOf(std::int64_t unix_seconds) {
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm parts{};
  localtime_r(&t, &parts);
  return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

DateTime LocalNow() { return LocalTimeOf(UnixNow()); }

void SetForTesting(std::optional<std::int64_t> unix_seconds) {
  pinned.store(unix_seconds ? *unix_seconds : kNotPinned);
}

}  // namespace vorel::clock
