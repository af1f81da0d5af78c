/*
 * Runs the ban store against a test database of each engine: adding, listing, removing, expiry and
 * which of several bans is found. Each test makes its own board, and times are passed in as fixed
 * numbers, so no result depends on the clock.
 */
#include "store/bans.h"

#include <gtest/gtest.h>

#include "store/store_errors.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

// Puts each ban on one line with its fields parted by bars, so a single comparison checks the
// order, the number and the whole content of the rows as read back from the database.
std::string Listed(db::Connection& db) {
  std::string out;
  for (const Ban& ban : ListBans(db)) {
    out += std::to_string(ban.id) + "|" + std::string(BanKindName(ban.kind)) + "|" + ban.value +
           "|" + ban.reason + "|" + std::to_string(ban.added) + "|" +
           (ban.expires ? std::to_string(*ban.expires) : "never") + "\n";
  }
  return out;
}

class BansTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(BansTest, AddedListedAndRemoved) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const Ban first = AddBan(db, {BanKind::kAddress, "192.0.2.9/24", "spam run", std::nullopt}, {"kim", kNow});
  EXPECT_EQ(first.value, "192.0.2.0/24");
  const Ban second = AddBan(db, {BanKind::kWord, "Casino", "", 7}, {"kim", kNow + 5});
  // The second ban was added at kNow + 5 for 7 days: 1800000005 + 7 * 86400 = 1800604805. IDs are
  // taken from what AddBan returned, not assumed to start at 1.
  EXPECT_EQ(Listed(db), std::to_string(first.id) +
                            "|address|192.0.2.0/24|spam run|1800000000|never\n" +
                            std::to_string(second.id) + "|word|casino||1800000005|1800604805\n");
  EXPECT_TRUE(RemoveBan(db, first.id, {"kim", kNow}));
  // Removing the same ban again is answered with false, just like an ID that never was.
  EXPECT_FALSE(RemoveBan(db, first.id, {"kim", kNow}));
  EXPECT_FALSE(RemoveBan(db, 999, {"kim", kNow}));
  EXPECT_EQ(Listed(db), std::to_string(second.id) + "|word|casino||1800000005|1800604805\n");
}

TEST_P(BansTest, ARefusedValueKeepsNothing) {
  testing::TestDatabase board(GetParam());
  EXPECT_THROW(AddBan(board.connection(), {BanKind::kAddress, "300.1.1.1", "", {}}, {"kim", kNow}),
               RefusedValue);
  EXPECT_EQ(Listed(board.connection()), "");
}

TEST_P(BansTest, ABanHoldsUntilItsExpiry) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const Ban ban = AddBan(db, {BanKind::kName, "spammer", "", 1}, {"kim", kNow});
  const BanSubject subject{.address = "192.0.2.1", .name = "Spammer"};
  // One day is 86400 seconds, and the expiry itself is already outside: the ban holds at second
  // 86399 and no longer at 86400. The assertion stops the test before the next line would read an
  // empty optional.
  ASSERT_TRUE(FindBan(db, subject, kNow + 86399));
  EXPECT_EQ(FindBan(db, subject, kNow + 86399)->id, ban.id);
  EXPECT_FALSE(FindBan(db, subject, kNow + 86400));
  EXPECT_EQ(ListBans(db).size(), 1u) << "an expired ban is still listed";
}

TEST_P(BansTest, TheOldestMatchingBanIsTheOneFound) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  AddBan(db, {BanKind::kMail, "@example.com", "", {}}, {"kim", kNow});
  const Ban address = AddBan(db, {BanKind::kAddress, "192.0.2.0/24", "", {}}, {"kim", kNow});
  const Ban word = AddBan(db, {BanKind::kWord, "casino", "", {}}, {"kim", kNow});
  // Both the address and the word ban match, and the address ban was added first. The mail ban is
  // older still but doesn't match, so it must not be the one returned.
  EXPECT_EQ(FindBan(db, {.address = "192.0.2.1", .message = "casino"}, kNow)->id, address.id);
  EXPECT_EQ(FindBan(db, {.address = "198.51.100.1", .message = "casino"}, kNow)->id, word.id);
  EXPECT_FALSE(FindBan(db, {.address = "198.51.100.1", .mail = "a@example.org"}, kNow));
}

INSTANTIATE_TEST_SUITE_P(Engines, BansTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
