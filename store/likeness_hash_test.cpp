// The likeness hash: fixed values (origin rows already stored keep theirs
// across builds) and the fields kept apart.
#include "store/likeness_hash.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

TEST(LikenessHashTest, KeepsItsValuesAcrossBuilds) {
  // Worked out apart from this code: FNV-1a 64 over each field's length
  // (8 bytes, least significant first) and bytes, then the parent's flag
  // and value the same way.
  EXPECT_EQ(LikenessHash("ann", "a@x", "a topic", "hi<br>there", std::nullopt),
            2274947235025166690);
  EXPECT_EQ(LikenessHash("陳", "", "問題", "訊息", 42), 4409255415966891629);
}

TEST(LikenessHashTest, TellsApartEntriesThatDifferInOneWay) {
  const std::int64_t base = LikenessHash("ab", "c", "t", "m", std::nullopt);
  struct Case {
    const char* label;
    std::int64_t hash;
  } cases[] = {
      {"a byte moved between name and mail", LikenessHash("a", "bc", "t", "m", std::nullopt)},
      {"another topic", LikenessHash("ab", "c", "u", "m", std::nullopt)},
      {"another message", LikenessHash("ab", "c", "t", "n", std::nullopt)},
      {"a reply to entry 0", LikenessHash("ab", "c", "t", "m", 0)},
      {"a reply", LikenessHash("ab", "c", "t", "m", 7)},
  };
  for (const Case& c : cases) EXPECT_NE(c.hash, base) << c.label;
  EXPECT_EQ(LikenessHash("ab", "c", "t", "m", std::nullopt), base);
}

}  // namespace
}  // namespace vorel::store
