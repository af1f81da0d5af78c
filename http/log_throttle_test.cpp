/*
 * Takes one throttle through a series of made-up times, where each step depends on the ones before
 * it.
 */
#include "http/log_throttle.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

using std::chrono::seconds;

TEST(LogThrottleTest, OneLineAMinuteAndTheNextSaysHowManyWereHeldBack) {
  LogThrottle throttle(seconds(60));
  const LogThrottle::Clock::time_point start{seconds(1000)};
  const struct {
    int at;  // seconds after start
    const char* logged;
  } steps[] = {
      {0, "disk full"},   {1, ""},
      {59, ""},           {60, "disk full (and 2 more like it since the last report)"},
      {61, ""},           {200, "disk full (and 1 more like it since the last report)"},
      {400, "disk full"},
  };
  // At 59 the line is held, at 60 it passes because the full interval is over; that restarts the
  // interval, so 61 is held and counted at 200.
  for (const auto& step : steps) {
    EXPECT_EQ(throttle.Pass("disk full", start + seconds(step.at)), step.logged)
        << "at " << step.at;
  }
}

}  // namespace
}  // namespace vorel::http
