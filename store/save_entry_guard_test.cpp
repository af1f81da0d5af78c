// The save's defences: bans, the rate limit per address (also under
// concurrent saves), the same entry posted twice, and the origins kept
// and erased.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/postgres_driver.h"
#include "store/bans.h"
#include "store/entry_origins.h"
#include "store/save_entry.h"
#include "store/side_statements.h"
#include "store/test_database.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// The time is handed to each save as a value, so the tests can step over spans of seconds or days
// without waiting. The origins test below spells this number out in its expected text.
constexpr std::int64_t kNow = 1'800'000'000;

// Two calls with the same arguments give the same entry, which within ten seconds from one address
// counts as a repeat. Tests that want separate rows must therefore vary the message or another
// field.
PostedEntry Entry(std::string message = "hi", std::string replyid = "") {
  PostedEntry entry;
  entry.name = "ann";
  entry.mail = "a@x";
  entry.topic = "a topic";
  entry.message = std::move(message);
  entry.quest = "ASP";
  entry.pro = "novice";
  entry.replyid = std::move(replyid);
  return entry;
}

// The rate limit is off unless one is given. The ten seconds for repeats and the thirty days for
// origins keep their defaults.
SaveGuard Guard(std::int64_t now, std::string address = "192.0.2.1", RateLimit limit = {}) {
  SaveGuard guard;
  guard.address = std::move(address);
  guard.now = now;
  guard.rate_limit = limit;
  return guard;
}

class SaveEntryGuardTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(SaveEntryGuardTest, ABannedSaveStoresNothing) {
  testing::TestDatabase board(GetParam());
  const Ban ban = AddBan(board.connection(), {BanKind::kWord, "casino", "spam", {}}, {"kim", kNow});
  const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry("best CASINO"), Guard(kNow));
  EXPECT_EQ(outcome.refusal, SaveRefusal::kBanned);
  ASSERT_TRUE(outcome.ban);
  EXPECT_EQ(outcome.ban->id, ban.id);
  EXPECT_FALSE(outcome.poster_counted) << "no cookie for a banned save";
  EXPECT_EQ(board.Lines("ID"), "");
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort_origin"), "0\n");
  // Without the client's address (an operator's own save) no ban is asked.
  EXPECT_TRUE(SaveEntry(board.connect_string(), Entry("best CASINO")).saved);
}

TEST_P(SaveEntryGuardTest, TheRateLimitLetsCountSavesThroughInItsSpan) {
  testing::TestDatabase board(GetParam());
  // Three saves in any 60 seconds. A save leaves the span exactly 60 seconds after it was made, so
  // the one at 0 still counts at 59 and no longer at 60.
  const RateLimit limit{3, 60};
  // Three saves, at 0, 10 and 59 seconds: all stored.
  for (std::int64_t at : {0, 10, 59}) {
    // The message changes with the time. With equal messages the save at 10 would be taken for the
    // one at 0 posted again and would store nothing.
    const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry("m" + std::to_string(at)),
                                          Guard(kNow + at, "192.0.2.1", limit));
    EXPECT_TRUE(outcome.saved) << at;
  }
  // A fourth at 59: refused until the save at 0 leaves the span, at 60.
  SaveOutcome refused =
      SaveEntry(board.connect_string(), Entry("m4"), Guard(kNow + 59, "192.0.2.1", limit));
  EXPECT_EQ(refused.refusal, SaveRefusal::kRateLimited);
  EXPECT_EQ(refused.retry_after_seconds, 1);
  EXPECT_FALSE(refused.poster_counted);
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "3\n");
  // Another address has its own count.
  EXPECT_TRUE(
      SaveEntry(board.connect_string(), Entry("m5"), Guard(kNow + 59, "192.0.2.2", limit)).saved);
  // At 60 one slot is free again, and only one.
  EXPECT_TRUE(
      SaveEntry(board.connect_string(), Entry("m6"), Guard(kNow + 60, "192.0.2.1", limit)).saved);
  refused = SaveEntry(board.connect_string(), Entry("m7"), Guard(kNow + 60, "192.0.2.1", limit));
  EXPECT_EQ(refused.refusal, SaveRefusal::kRateLimited);
  // The span now holds the saves at 10, 59 and 60. The oldest leaves it at 70, ten seconds from
  // now.
  EXPECT_EQ(refused.retry_after_seconds, 10);
  // Off: no limit at all.
  for (int i = 0; i < 5; ++i) {
    // The address is still given and already has saves in the span, so these pass because the
    // limit is off and not because the checks are skipped.
    EXPECT_TRUE(SaveEntry(board.connect_string(), Entry("off" + std::to_string(i)),
                          Guard(kNow + 60, "192.0.2.1", RateLimit{}))
                    .saved);
  }
}

// The check of the limit and the storing of the row must act as one step. If two saves could both
// count five earlier ones before either was stored, seven rows would get in. All 40 saves carry
// the same time, so no slot comes free while the test runs.
TEST_P(SaveEntryGuardTest, ConcurrentSavesFromOneAddressNeverPassTheLimit) {
  testing::TestDatabase board(GetParam());
  constexpr int kThreads = 8;
  constexpr int kSavesPerThread = 5;
  const RateLimit limit{6, 60};
  std::atomic<int> stored{0};
  std::atomic<int> limited{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSavesPerThread; ++i) {
        const SaveOutcome outcome =
            SaveEntry(board.connect_string(), Entry(std::to_string(t) + "/" + std::to_string(i)),
                      Guard(kNow, "192.0.2.1", limit));
        // A save that failed for another reason adds to neither counter, so the exact totals of 6
        // and 34 below also show that there was none.
        if (outcome.saved) ++stored;
        if (outcome.refusal == SaveRefusal::kRateLimited) ++limited;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), 6);
  EXPECT_EQ(limited.load(), kThreads * kSavesPerThread - 6);
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "6\n");
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort_origin WHERE ADDRESS = '192.0.2.1'"), "6\n");
}

TEST_P(SaveEntryGuardTest, TheSameEntryAgainFromTheSameAddressIsStoredOnce) {
  testing::TestDatabase board(GetParam());
  const SaveOutcome first = SaveEntry(board.connect_string(), Entry("hi\r\nthere"), Guard(kNow));
  ASSERT_TRUE(first.saved);
  // Taken after the first save, so that the comparison below catches any change by the repeat, a
  // raised count on the poster's rows included.
  const std::string rows = board.Dump();

  // Ten seconds is the last moment that still counts as a repeat. The first case below, at eleven,
  // is a new entry.
  const SaveOutcome again =
      SaveEntry(board.connect_string(), Entry("hi\r\nthere"), Guard(kNow + 10));
  ASSERT_TRUE(again.saved);
  EXPECT_TRUE(again.repeated);
  EXPECT_TRUE(again.poster_counted) << "its cookie is set as for the first";
  EXPECT_EQ(again.saved->id, first.saved->id);
  EXPECT_EQ(again.saved->order1, first.saved->order1);
  // The repeat reports the count the first save stored, not one more.
  EXPECT_EQ(again.saved->exper, first.saved->exper);
  EXPECT_EQ(board.Dump(), rows);

  // Each case changes one thing against the first save: the time, the address, the message or the
  // parent. Any one of them is enough to make it a new entry.
  struct Case {
    const char* label;
    PostedEntry entry;
    SaveGuard guard;
  } others[] = {
      {"eleven seconds later", Entry("hi\r\nthere"), Guard(kNow + 11)},
      {"from another address", Entry("hi\r\nthere"), Guard(kNow + 1, "192.0.2.2")},
      {"another message", Entry("hi there"), Guard(kNow + 1)},
      {"as a reply", Entry("hi\r\nthere", std::to_string(first.saved->id)), Guard(kNow + 1)},
  };
  for (const Case& c : others) {
    const SaveOutcome outcome = SaveEntry(board.connect_string(), c.entry, c.guard);
    ASSERT_TRUE(outcome.saved) << c.label;
    EXPECT_FALSE(outcome.repeated) << c.label;
    EXPECT_NE(outcome.saved->id, first.saved->id) << c.label;
  }
  // The reply again is the reply once.
  const SaveOutcome reply_again =
      SaveEntry(board.connect_string(), Entry("hi\r\nthere", std::to_string(first.saved->id)),
                Guard(kNow + 2));
  EXPECT_TRUE(reply_again.repeated);
  // The first save and the four cases make five; neither of the two repeats added a row.
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "5\n");
}

// A poster with many entries of their own from the address, saved in the
// span: the check finds only the one alike, whatever else they posted.
TEST_P(SaveEntryGuardTest, TheSameEntryIsFoundAmongAHeavyPostersOwn) {
  testing::TestDatabase board(GetParam());
  // Must be committed before the first SaveEntry, which works through a connection of its own and
  // would not see rows that are still uncommitted.
  Transaction placing(board.connection());
  for (int i = 0; i < 200; ++i) {
    board.Run(
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
        "VALUES ('ann', 'a@x', ?, 'hi', ?, 0, 0, 'ASP', ?, 'novice')",
        {"old " + std::to_string(i), std::to_string(900000 + i), i});
  }
  // Their origins as a board that kept no likeness hash left them.
  board.Run(
      "INSERT INTO sort_origin (ID, ADDRESS, POSTED, PARENT) "
      "SELECT ID, '192.0.2.1', ?, NULL FROM sort",
      {kNow});
  placing.Commit();
  // The insert above names no LIKENESS, so all 200 origins lack a hash and all 200 are filled in.
  EXPECT_EQ(FillMissingLikeness(board.connection()), 200);
  // Select ends each row with a line break, so the ID compared with this further down gets one
  // added.
  const std::string old_five = board.Select("SELECT ID FROM sort WHERE TOPIC = 'old 5'");

  // The 200 old entries were posted one second earlier by the same poster, from the same address
  // and with the same message. The topic alone tells this entry from them.
  const SaveOutcome first = SaveEntry(board.connect_string(), Entry(), Guard(kNow + 1));
  ASSERT_TRUE(first.saved);
  EXPECT_FALSE(first.repeated) << "no earlier entry has its topic";
  const SaveOutcome again = SaveEntry(board.connect_string(), Entry(), Guard(kNow + 2));
  ASSERT_TRUE(again.saved);
  EXPECT_TRUE(again.repeated);
  EXPECT_EQ(again.saved->id, first.saved->id);

  // Three seconds after the old entries' time, so still within the ten. The match has to pick the
  // one row with this topic out of the 200.
  PostedEntry old = Entry();
  old.topic = "old 5";
  const SaveOutcome old_again = SaveEntry(board.connect_string(), old, Guard(kNow + 3));
  ASSERT_TRUE(old_again.saved);
  EXPECT_TRUE(old_again.repeated) << "a filled-in hash matches as a saved one";
  EXPECT_EQ(std::to_string(old_again.saved->id) + "\n", old_five);

  PostedEntry other_topic = Entry();
  other_topic.topic = "old 5 again";
  struct Case {
    const char* label;
    PostedEntry entry;
  } others[] = {
      {"another parent", Entry("hi", std::to_string(first.saved->id))},
      {"another topic", other_topic},
  };
  for (const Case& c : others) {
    const SaveOutcome outcome = SaveEntry(board.connect_string(), c.entry, Guard(kNow + 4));
    ASSERT_TRUE(outcome.saved) << c.label;
    EXPECT_FALSE(outcome.repeated) << c.label;
  }
  // 200 placed rows, the first save and the two other cases; the two repeats stored nothing.
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "203\n");
}

// An origin table from before the likeness hash gains the column with the
// board's set-up; rows without a hash never match (an upgraded board's are
// older than the span by the time it serves again), the rows saved since do.
TEST_P(SaveEntryGuardTest, AnOlderOriginTableGainsTheLikenessHash) {
  testing::TestDatabase board(GetParam(), /*earlier_layout=*/3);
  const SaveOutcome first = SaveEntry(board.connect_string(), Entry(), Guard(kNow));
  ASSERT_TRUE(first.saved);
  const SaveOutcome again = SaveEntry(board.connect_string(), Entry(), Guard(kNow + 1));
  EXPECT_TRUE(again.repeated);
  EXPECT_EQ(again.saved->id, first.saved->id);

  board.Run("UPDATE sort_origin SET LIKENESS = NULL");
  const SaveOutcome unhashed = SaveEntry(board.connect_string(), Entry(), Guard(kNow + 2));
  ASSERT_TRUE(unhashed.saved);
  EXPECT_FALSE(unhashed.repeated) << "a row without a hash matches nothing";
  EXPECT_NE(unhashed.saved->id, first.saved->id);
}

TEST_P(SaveEntryGuardTest, OriginsAreKeptForTheirDaysThenErasedBySaves) {
  testing::TestDatabase board(GetParam());
  SaveGuard guard = Guard(kNow);
  // Two days are 172800 seconds. An origin exactly that old is kept, and one a second older is
  // erased.
  guard.address_days = 2;
  const SaveOutcome reply_to = SaveEntry(board.connect_string(), Entry("one"), guard);
  const std::string parent = std::to_string(reply_to.saved->id);
  guard.now = kNow + 1;
  const SaveOutcome reply = SaveEntry(board.connect_string(), Entry("two", parent), guard);
  // A new thread has a null PARENT, which shows as nothing after the last bar; the reply's line
  // ends with the ID it answers.
  EXPECT_EQ(board.Select("SELECT ID, ADDRESS, POSTED, PARENT FROM sort_origin ORDER BY ID"),
            parent + "|192.0.2.1|1800000000|\n" + std::to_string(reply.saved->id) +
                "|192.0.2.1|1800000001|" + parent + "\n");

  // Two days after the first save it is still kept; a second later it goes.
  guard.now = kNow + 2 * 86400;
  // The later saves come from another address, so the counts below see the first two origins
  // alone. It also shows that erasing goes by age and not by who is saving.
  guard.address = "192.0.2.9";
  SaveEntry(board.connect_string(), Entry("three"), guard);
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort_origin WHERE ADDRESS = '192.0.2.1'"), "2\n");
  guard.now = kNow + 2 * 86400 + 1;
  SaveEntry(board.connect_string(), Entry("four"), guard);
  // The reply was posted one second after its parent, so it is now exactly two days old and stays
  // while the parent's origin goes.
  EXPECT_EQ(board.Select("SELECT ID FROM sort_origin WHERE ADDRESS = '192.0.2.1'"),
            std::to_string(reply.saved->id) + "\n");
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "4\n") << "the entries themselves stay";
}

TEST_P(SaveEntryGuardTest, ARefusedSaveKeepsNoOrigin) {
  testing::TestDatabase board(GetParam());
  // The board is empty, so no entry has this ID. The origin has to be undone with the rest of the
  // save, or it would stand for an entry that was never stored.
  const SaveOutcome outcome = SaveEntry(board.connect_string(), Entry("x", "12345"), Guard(kNow));
  EXPECT_EQ(outcome.refusal, SaveRefusal::kNoSuchParent);
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort_origin"), "0\n");
}

// The check reads the origin rows of the address alike by hash (by their
// index) and looks up each one's entry by its ID: never the poster's rows.
TEST(SameEntryLookupTest, GoesByTheLikenessIndexNotThePostersRows) {
  // SQLite alone, because the plan's wording compared below is SQLite's own.
  testing::TestDatabase board(db::Dialect::kSqlite);
  const std::string plan =
      board.Select("EXPLAIN QUERY PLAN " + std::string(kSelectSameEntriesSince),
                   {"192.0.2.1", 1, kNow, Value::Null(), "ann", "a@x", "a topic", "hi"});
  // Prints the whole plan with any failure below, which shows what changed if the query or its
  // index is altered.
  SCOPED_TRACE(plan);
  // All three columns must be used by the index: address and hash by equality, then the time as a
  // range. The line break at the end of the text keeps a longer condition from matching.
  const std::size_t origins = plan.find(
      "SEARCH o USING INDEX sort_origin_likeness (ADDRESS=? AND LIKENESS=? AND POSTED>?)\n");
  ASSERT_NE(origins, std::string::npos);
  const std::size_t entries = plan.find("SEARCH e USING INTEGER PRIMARY KEY (rowid=?)\n");
  ASSERT_NE(entries, std::string::npos) << "each entry by its ID";
  // SQLite lists the outer loop first, so the places of the two lines in the text give their
  // order.
  EXPECT_LT(origins, entries) << "the origin rows are the outer loop";
  // A SCAN would mean reading a whole table or index, which grows with the board and not with the
  // number of entries alike.
  EXPECT_EQ(plan.find("SCAN"), std::string::npos);
  EXPECT_EQ(plan.find("sort_poster"), std::string::npos);
}

// The server's round trips of one save, less those of a banned save (which
// opens the board and asks for bans as every save does, and ends there).
std::int64_t WriteRoundTrips(const std::string& connect_string, const PostedEntry& entry,
                             const SaveGuard& guard) {
  std::int64_t before = db::ServerRoundTrips();
  EXPECT_EQ(SaveEntry(connect_string, Entry("banned word"), guard).refusal, SaveRefusal::kBanned);
  const std::int64_t banned = db::ServerRoundTrips() - before;
  before = db::ServerRoundTrips();
  SaveEntry(connect_string, entry, guard);
  return db::ServerRoundTrips() - before - banned;
}

// On the server every save is one statement under the writers' lock: the
// transaction begun with the lock, the save's call (its savepoint sent with
// it) and the commit (the savepoint's release with it), whatever became of
// the save.
TEST(SaveOnServerTest, ASaveIsOneRoundTripUnderTheWritersLock) {
  testing::TestDatabase board(db::Dialect::kPostgres);
  AddBan(board.connection(), {BanKind::kWord, "banned", "test", {}}, {"test", kNow});
  const std::string connect = board.connect_string();
  const SaveGuard guard = Guard(kNow, "192.0.2.1", {3, 60});
  // Each statement is prepared once, by the first save that sends it.
  ASSERT_TRUE(SaveEntry(connect, Entry("first"), guard).saved);
  const struct {
    const char* label;
    PostedEntry entry;
  } cases[] = {
      {"a new thread", Entry("one")},
      {"a reply", Entry("two", "1")},
      {"the same entry again", Entry("two", "1")},
      {"over the rate limit", Entry("three")},
      {"no such parent", Entry("four", "99")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteRoundTrips(connect, c.entry, guard), 3) << c.label;
  }
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "3\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveEntryGuardTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
