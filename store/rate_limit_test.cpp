/*
 * Checks the limit's text form and the wait worked out from it, with fixed times in place of a
 * clock.
 */
#include "store/rate_limit.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

TEST(RateLimitTest, ParsesCountPerSecondsOrZero) {
  // A null limit means the text must be refused, which differs from RateLimit{}, the accepted "0".
  // "6/60/1" splits at its first slash, leaving "60/1" as the seconds.
  struct Case {
    const char* text;
    std::optional<RateLimit> limit;
  } cases[] = {
      {"6/60", RateLimit{6, 60}}, {"1/1", RateLimit{1, 1}}, {"0", RateLimit{}},
      {"0/60", std::nullopt},     {"6/0", std::nullopt},    {"6", std::nullopt},
      {"6/", std::nullopt},       {"/60", std::nullopt},    {" 6/60", std::nullopt},
      {"-1/60", std::nullopt},    {"6/60/1", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRateLimit(c.text), c.limit) << c.text;
  EXPECT_FALSE(RateLimit{}.on());
  EXPECT_TRUE((RateLimit{6, 60}.on()));
}

TEST(RateLimitTest, ASlotFreesWhenTheOldestSaveLeavesTheSpan) {
  const RateLimit limit{6, 60};
  EXPECT_EQ(SecondsUntilSlotFrees(limit, 1000, 1000), 60);
  EXPECT_EQ(SecondsUntilSlotFrees(limit, 1000, 1059), 1);
  // Never less than a second, even for a span the clock has already left.
  EXPECT_EQ(SecondsUntilSlotFrees(limit, 1000, 1060), 1);
  // 1000 + 60 - 2000 is -940, which the lower bound lifts to 1.
  EXPECT_EQ(SecondsUntilSlotFrees(limit, 1000, 2000), 1);
}

}  // namespace
}  // namespace vorel::store
