/*
 * Checks level and stars together for counts around the multiples of ten.
 */
#include "store/experience.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

// The level steps twice around ten: 9 gives 0, 10 gives 1 and 11 gives 2.
TEST(ExperienceTest, LevelAndStarsByCount) {
  struct Case {
    std::int64_t exper, level, stars;
  } cases[] = {
      {0, 0, 0},  {1, 0, 1},  {9, 0, 9},  {10, 1, 0}, {11, 2, 1},  {19, 2, 9},
      {20, 2, 0}, {21, 3, 1}, {25, 3, 5}, {30, 3, 0}, {99, 10, 9}, {100, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExperienceLevel(c.exper), c.level) << "EXPER " << c.exper;
    EXPECT_EQ(StarCount(c.exper), c.stars) << "EXPER " << c.exper;
  }
}

}  // namespace
}  // namespace vorel::store
