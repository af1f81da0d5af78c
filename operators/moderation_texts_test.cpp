/*
 * Checks that ParseTimeSpan takes a whole number with one unit letter and refuses other texts.
 */
#include <gtest/gtest.h>

#include "base/time_span.h"

namespace vorel::operators {
namespace {

// "7d" is 7 * 86400 = 604800 seconds; the seventeen nines would come to about 8.6e21 seconds,
// beyond an int64.
TEST(TimeSpanTest, ANumberAndAUnit) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"90s", 90},
      {"30m", 1800},
      {"12h", 43200},
      {"7d", 604800},
      {"0d", 0},
      {"7", std::nullopt},
      {"d", std::nullopt},
      {"7w", std::nullopt},
      {"-7d", std::nullopt},
      {"7 d", std::nullopt},
      {"7D", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999d", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeSpan(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace vorel::operators
