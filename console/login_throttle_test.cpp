/*
 * Fills one address and one account up to the limit, then asks at chosen moments how long a login
 * must wait.
 */
#include "console/login_throttle.h"

#include <gtest/gtest.h>

namespace vorel::console {
namespace {

TEST(LoginThrottleTest, FiveFailuresAMinuteByAddressOrAccount) {
  LoginThrottle throttle;
  const std::int64_t t0 = 1'000'000;
  // Each try asks before it counts, so the fifth still passes with four failures behind it.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(throttle.SecondsUntilAllowed("192.0.2.1", "kim", t0 + i), 0) << i;
    throttle.CountFailure("192.0.2.1", "kim", t0 + i);
  }
  struct Case {
    const char* label;
    const char* address;
    const char* account;
    std::int64_t at;
    std::int64_t wait;
  };
  // (In the order of their moments: the clock only goes forward.)
  const Case cases[] = {
      {"the sixth try from the address", "192.0.2.1", "lee", t0 + 10, 50},
      {"the sixth try for the account", "198.51.100.9", "kim", t0 + 10, 50},
      {"neither", "198.51.100.9", "lee", t0 + 10, 0},
      {"a second before the oldest failure is a minute old", "192.0.2.1", "kim", t0 + 59, 1},
      {"the oldest failure a minute old", "192.0.2.1", "kim", t0 + 60, 0},
  };
  // Failures lie at t0 to t0 + 4. At t0 + 10 the wait is 60 - 10 = 50; at t0 + 60 the first drops
  // out and four remain.
  for (const Case& c : cases) {
    EXPECT_EQ(throttle.SecondsUntilAllowed(c.address, c.account, c.at), c.wait) << c.label;
  }
}

}  // namespace
}  // namespace vorel::console
