/*
 * Decides under one lock, so the last time and the count change together.
 */
#include "http/log_throttle.h"

namespace vorel::http {

std::string LogThrottle::Pass(std::string line, Clock::time_point now) {
  std::lock_guard lock(mu_);
  if (last_passed_ && now - *last_passed_ < interval_) {
    ++held_back_;
    return {};
  }
  // Held lines leave this time alone, so a steady flood still gets a line out.
  last_passed_ = now;
  if (held_back_ > 0) {
    line += " (and " + std::to_string(held_back_) + " more like it since the last report)";
    held_back_ = 0;
  }
  return line;
}

}  // namespace vorel::http
