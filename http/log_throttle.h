// Keeping a failure that repeats on every request while it lasts (a full
// disk) from flooding the log: of its lines one goes out per interval, and
// the next one that goes out says how many were held back meanwhile.
// Thread-safe; the caller passes the time, so tests can set it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace vorel::http {

class LogThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

  // The line to log at `now`: `line`, followed by the count held back since
  // the last one when there were any; or the empty text when it is held back.
  std::string Pass(std::string line, Clock::time_point now);

 private:
  const Clock::duration interval_;  // constant after construction
  std::mutex mu_;
  std::optional<Clock::time_point> last_passed_;  // guarded by mu_
  std::uint64_t held_back_ = 0;                   // guarded by mu_
};

}  // namespace vorel::http
