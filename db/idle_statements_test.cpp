#include "db/idle_statements.h"

#include <gtest/gtest.h>

#include <string>

namespace vorel::db {
namespace {

// The statements used again and again stay kept however many others ran
// once since: a full cache lets go of the one given back longest ago, not
// of the one given back now (which left every statement after a schema's
// hundred prepared afresh at each use).
TEST(IdleStatementsTest, AFullCacheLetsGoOfTheOneIdleLongest) {
  IdleStatements<int> cache(3);
  EXPECT_EQ(cache.Put("a", 1), std::nullopt);
  EXPECT_EQ(cache.Put("b", 2), std::nullopt);
  EXPECT_EQ(cache.Put("c", 3), std::nullopt);
  EXPECT_EQ(cache.Put("insert", 4), 1) << "the oldest goes, the newest stays";
  for (int use = 0; use < 100; ++use) {
    const std::optional<int> taken = cache.Take("insert");
    ASSERT_EQ(taken, 4) << "use " << use;
    const std::optional<int> evicted = cache.Put("insert", *taken);
    EXPECT_EQ(evicted, std::nullopt);
    EXPECT_EQ(cache.Put("once " + std::to_string(use), 100 + use).has_value(), true);
  }
  EXPECT_EQ(cache.size(), 3u);
}

TEST(IdleStatementsTest, TwoIdleOfOneTextAreTakenOneAtATimeAndDrainedAll) {
  IdleStatements<int> cache(4);
  cache.Put("s", 1);
  cache.Put("s", 2);
  cache.Put("t", 3);
  const std::optional<int> first = cache.Take("s");
  const std::optional<int> second = cache.Take("s");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(cache.Take("s"), std::nullopt);
  EXPECT_EQ(cache.Drain(), std::vector<int>{3});
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.Take("t"), std::nullopt);
}

}  // namespace
}  // namespace vorel::db
