/*
 * Checks on each engine that a moderation action leaves one log record, and none when it is
 * refused or finds nothing to change, and that a moderator's session ends by time, by a new
 * password or with the account. Times are counted from the fixed kNow, not the clock, so limits
 * can be tested to the second. Within a test the steps share one board and build on what earlier
 * ones left, so they cannot be reordered freely.
 */
#include "store/moderation_log.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/bans.h"
#include "store/entry_origins.h"
#include "store/hidden_entries.h"
#include "store/moderators.h"
#include "store/store_errors.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

class ModerationLogTest : public ::testing::TestWithParam<db::Dialect> {};

// "WHO|ACTION|TARGET|REASON" of every record, oldest first.
std::string Logged(testing::TestDatabase& board) {
  // ID only sets the order and is not selected, so the expected lines need no record numbers.
  return board.Select("SELECT WHO, ACTION, TARGET, REASON FROM sort_moderation_log ORDER BY ID");
}

TEST_P(ModerationLogTest, EachActionIsLoggedWithItsChangeAndAFailedOneNotAtAll) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t a = board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::int64_t b = board.Place("bob", "b@x", "999998", 0, 0, 1);
  // Only the second entry gets an origin, 10 seconds before kNow. The purge below reaches back 60
  // seconds from that address, so it names this entry and not the first.
  RecordOrigin(db, b, {"192.0.2.1", std::nullopt, "", "", "", ""}, kNow - 10);
  const Actor kim{"kim", kNow};
  const Actor shell{"shell:root", kNow};
  const std::string ids = std::to_string(a) + ", " + std::to_string(b);

  struct Case {
    const char* label;
    std::function<void()> act;
    std::string logged;  // the record's line, empty: none
  };
  // The order matters: "ban remove" takes away the ban 1 that "ban add" made, so its repeat finds
  // none, and "lee" must exist before the name can be taken, given a password or removed.
  const Case cases[] = {
      {"hide",
       [&] {
         HideEntries(db, {a, b}, "spam", kim);
       },
       "kim|hide|entries " + ids + "|spam\n"},
      {"hide of an unknown entry",
       [&] {
         // One unknown ID refuses the whole call: nothing is logged, not even for the entry that
         // exists.
         HideEntries(db, {a, 999}, "", kim);
       },
       ""},
      {"unhide", [&] { UnhideEntries(db, {a}, "not spam", shell); },
       "shell:root|unhide|entry " + std::to_string(a) + "|not spam\n"},
      {"purge", [&] { HideEntriesFrom(db, "192.0.2.1", kNow - 60, "purge", kim); },
       "kim|purge|address 192.0.2.1 since " + std::to_string(kNow - 60) + ": entry " +
           std::to_string(b) + "|purge\n"},
      {"ban add",
       [&] {
         AddBan(db, {BanKind::kAddress, "192.0.2.9/24", "run", 7}, kim);
       },
       "kim|ban add|ban 1: address 192.0.2.0/24 for 7 days|run\n"},
      {"ban add of no address",
       [&] {
         // 300 is above 255, the most one part of an IPv4 address can hold.
         AddBan(db, {BanKind::kAddress, "300.1.1.1", "", {}}, kim);
       },
       ""},
      {"ban remove", [&] { EXPECT_TRUE(RemoveBan(db, 1, kim)); },
       "kim|ban remove|ban 1: address 192.0.2.0/24|\n"},
      {"ban remove of no ban", [&] { EXPECT_FALSE(RemoveBan(db, 1, kim)); }, ""},
      {"moderator add", [&] { AddModerator(db, "lee", "$argon2id$x", shell); },
       "shell:root|moderator add|moderator lee|\n"},
      {"moderator add of a name taken", [&] { AddModerator(db, "lee", "$argon2id$y", shell); }, ""},
      {"moderator password",
       [&] { EXPECT_TRUE(SetModeratorPassword(db, "lee", "$argon2id$z", shell)); },
       "shell:root|moderator password|moderator lee|\n"},
      {"moderator remove", [&] { EXPECT_TRUE(RemoveModerator(db, "lee", shell)); },
       "shell:root|moderator remove|moderator lee|\n"},
      {"moderator remove of nobody", [&] { EXPECT_FALSE(RemoveModerator(db, "lee", shell)); }, ""},
  };
  // Grows by each case's line and is compared with the whole log every time, so a stray record, or
  // a change to an earlier one, shows up at the case that caused it.
  std::string want;
  for (const Case& c : cases) {
    try {
      // Only these two refusals are expected; any other exception ends the test as a failure.
      c.act();
    } catch (const UnknownEntriesError&) {
    } catch (const RefusedValue&) {
    }
    want += c.logged;
    EXPECT_EQ(Logged(board), want) << c.label;
  }
  // The last case removed nobody and logged nothing, so the newest record is the removal before
  // it, followed by the password change.
  const std::vector<ModerationRecord> newest = RecentModeration(db, 2);
  ASSERT_EQ(newest.size(), 2u);
  EXPECT_EQ(newest[0].action, "moderator remove");
  EXPECT_EQ(newest[1].action, "moderator password");
  EXPECT_EQ(newest[0].at, kNow);
}

TEST_P(ModerationLogTest, ASessionLastsWithinItsLimitsAndEndsWithItsModerator) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const Moderator kim = AddModerator(db, "kim", "$argon2id$x", {"shell:root", kNow});
  const SessionLimits limits{.idle_seconds = 100, .absolute_seconds = 1000};
  StartSession(db, kim.id, "hash-1", kNow);
  struct Case {
    const char* label;
    std::int64_t at;
    bool found;
  };
  // (In the order of their moments: each use moves the session's last use.)
  const Case cases[] = {
      {"just begun", kNow, true},
      {"used within the idle limit", kNow + 100, true},
      {"used again", kNow + 199, true},
      {"within the idle limit, past the absolute one", kNow + 1001, false},
  };
  // Each successful find counts as a use. At kNow + 100 the session has been idle for exactly the
  // 100 seconds allowed and still holds; kNow + 199 is only 99 seconds after that use, though 199
  // after the start.
  for (const Case& c : cases) {
    EXPECT_EQ(FindSession(db, "hash-1", limits, c.at).has_value(), c.found) << c.label;
  }
  StartSession(db, kim.id, "hash-2", kNow);
  // Never used since its start, this session has been idle for 101 seconds, one more than allowed.
  EXPECT_FALSE(FindSession(db, "hash-2", limits, kNow + 101)) << "idle past the limit";
  StartSession(db, kim.id, "hash-3", kNow);
  EXPECT_EQ(FindSession(db, "hash-3", limits, kNow)->name, "kim");
  EXPECT_FALSE(FindSession(db, "other", limits, kNow)) << "an unknown token";
  ASSERT_TRUE(SetModeratorPassword(db, "kim", "$argon2id$y", {"shell:root", kNow}));
  EXPECT_FALSE(FindSession(db, "hash-3", limits, kNow)) << "after a new password";
  // Begun after the password change, so only the account's removal can end it.
  StartSession(db, kim.id, "hash-4", kNow);
  ASSERT_TRUE(RemoveModerator(db, "kim", {"shell:root", kNow}));
  EXPECT_FALSE(FindSession(db, "hash-4", limits, kNow)) << "after the account's removal";
  // The rows themselves must be gone, including those of sessions that had merely run out.
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort_moderator_session"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, ModerationLogTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
