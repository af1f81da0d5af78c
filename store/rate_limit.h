// How many saves one client address may make in a span of time, as the
// operator gives it ("6/60": six in any sixty seconds; "0": no limit), and
// how long a refused client waits. Plain values and pure functions; any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::store {

struct RateLimit {
  std::int64_t count = 0;    // saves allowed in the span; 0: no limit
  std::int64_t seconds = 0;  // the span

  bool on() const { return count > 0 && seconds > 0; }
  bool operator==(const RateLimit&) const = default;
};

// "COUNT/SECONDS" in decimal digits, both at least 1, or "0" for no limit;
// nullopt for anything else.
std::optional<RateLimit> ParseRateLimit(std::string_view text);

// Seconds from `now` until the oldest of the span's saves, made at
// `oldest`, leaves the span: at least 1.
std::int64_t SecondsUntilSlotFrees(const RateLimit& limit, std::int64_t oldest, std::int64_t now);

}  // namespace vorel::store
