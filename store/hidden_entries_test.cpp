/*
 * Checks hiding through three views of the board: HiddenAmong, the rows of sort_hidden, and the
 * table version that ReadTableVersion gives. Entries are placed first, the version or a dump is
 * kept, and what follows a change is compared with it. The tests cover repeated hiding, lists with
 * unknown IDs, direct edits of the side table and purges by address, on each engine of kEngines.
 */
#include "store/hidden_entries.h"

#include <gtest/gtest.h>

#include "store/entry_origins.h"
#include "store/table_version.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

// A fixed moment keeps the tests independent of the clock and lets them compare HIDDEN_AT as exact
// text.
constexpr std::int64_t kNow = 1'800'000'000;

// REQUIRES: ReadTableVersion finds a version, since its result is dereferenced at once.
std::int64_t Version(db::Connection& db) { return ReadTableVersion(db)->version; }

class HiddenEntriesTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(HiddenEntriesTest, HidingAndUnhidingChangeTheVersionAndNothingOfTheEntries) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t a = board.Place("ann", "a@x", "999999", 0, 1, 2);
  const std::int64_t b = board.Place("ann", "a@x", "999999-0", 1, 0, 2);
  // Taken before the first hide and compared at the very end, so any trace that hiding or unhiding
  // left in the dumped rows would show.
  const std::string rows = board.Dump();
  const TableVersion before = *ReadTableVersion(db);

  HideEntries(db, {a}, "spam", {"kim", kNow});
  EXPECT_EQ(HiddenAmong(db, {a, b}), (std::set<std::int64_t>{a}));
  const TableVersion hidden = *ReadTableVersion(db);
  EXPECT_GT(hidden.version, before.version);
  // The version must grow while entries and reorders stay. ListingAnchors compares those two with
  // its kept anchors, so a hide that changed either would make it walk the listing again.
  EXPECT_EQ(hidden.entries, before.entries);
  EXPECT_EQ(hidden.reorders, before.reorders) << "hiding moves no entry in the listing";
  EXPECT_EQ(board.Select("SELECT ID, REASON, HIDDEN_AT FROM sort_hidden"),
            std::to_string(a) + "|spam|1800000000\n");

  // Hidden again: the first reason stays.
  HideEntries(db, {a}, "other", {"kim", kNow + 9});
  // The second hide raises no error and leaves the reason as it was.
  EXPECT_EQ(board.Select("SELECT REASON FROM sort_hidden"), "spam\n");

  // `b` was never hidden; unhiding accepts it because the entry exists.
  UnhideEntries(db, {a, b}, "", {"kim", kNow});
  EXPECT_TRUE(HiddenAmong(db, {a, b}).empty());
  EXPECT_GT(Version(db), hidden.version);
  EXPECT_EQ(board.Dump(), rows);
}

TEST_P(HiddenEntriesTest, AnUnknownIdChangesNothing) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t a = board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::int64_t version = Version(db);
  try {
    // The real entry stands first in the list, so hiding ID by ID without checking the whole list
    // beforehand could leave it hidden when 77 fails.
    HideEntries(db, {a, 77, 78}, "", {"kim", kNow});
    FAIL() << "hid entries that are not there";
  } catch (const UnknownEntriesError& e) {
    // Both missing IDs are reported, not just the first one met.
    EXPECT_EQ(e.ids(), (std::vector<std::int64_t>{77, 78}));
    EXPECT_STREQ(e.what(), "no entry has the IDs 77, 78");
  }
  EXPECT_TRUE(HiddenAmong(db, {a}).empty());
  // An unchanged version shows that the failed call left no write to the side table behind.
  EXPECT_EQ(Version(db), version);

  HideEntries(db, {a}, "", {"kim", kNow});
  // Unhiding keeps the same all-or-none rule: `a` is valid and hidden, but must stay hidden
  // because 77 is unknown.
  EXPECT_THROW(UnhideEntries(db, {a, 77}, "", {"kim", kNow}), UnknownEntriesError);
  EXPECT_EQ(HiddenAmong(db, {a}), (std::set<std::int64_t>{a}));
}

TEST_P(HiddenEntriesTest, AnotherToolsEditOfTheSideTableChangesTheVersion) {
  testing::TestDatabase board(GetParam());
  const std::int64_t a = board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::int64_t v0 = Version(board.connection());
  // Writes the side table by plain SQL, past HideEntries. Insert, update and delete must each
  // raise the version by themselves, so each is compared with the version just before it.
  board.Run("INSERT INTO sort_hidden (ID, HIDDEN_AT) VALUES (?, 0)", {a});
  const std::int64_t v1 = Version(board.connection());
  EXPECT_GT(v1, v0);
  board.Run("UPDATE sort_hidden SET REASON = 'x'");
  const std::int64_t v2 = Version(board.connection());
  EXPECT_GT(v2, v1);
  board.Run("DELETE FROM sort_hidden");
  EXPECT_GT(Version(board.connection()), v2);
}

TEST_P(HiddenEntriesTest, EntriesFromAnAddressSinceAMomentAreHidden) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t early = board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::int64_t at_since = board.Place("ann", "a@x", "999998", 0, 0, 1);
  const std::int64_t late = board.Place("ann", "a@x", "999997", 0, 0, 1);
  const std::int64_t elsewhere = board.Place("bob", "b@x", "999996", 0, 0, 1);
  const std::int64_t unknown = board.Place("cy", "c@x", "999995", 0, 0, 1);  // no origin kept
  // The moments lie on both sides of the bound kNow - 100: this entry is one too early, the next
  // falls exactly on it and must be hidden, as the bound is inclusive.
  RecordOrigin(db, early, {"192.0.2.1", std::nullopt, "", "", "", ""}, kNow - 101);
  RecordOrigin(db, at_since, {"192.0.2.1", std::nullopt, "", "", "", ""}, kNow - 100);
  RecordOrigin(db, late, {"192.0.2.1", std::nullopt, "", "", "", ""}, kNow);
  RecordOrigin(db, elsewhere, {"192.0.2.2", std::nullopt, "", "", "", ""}, kNow);

  EXPECT_EQ(HideEntriesFrom(db, "192.0.2.1", kNow - 100, "purge", {"kim", kNow}),
            (std::vector<std::int64_t>{at_since, late}));
  // Asks about all five entries, so one wrongly hidden from before the bound, from the other
  // address or without an origin would show.
  EXPECT_EQ(HiddenAmong(db, {early, at_since, late, elsewhere, unknown}),
            (std::set<std::int64_t>{at_since, late}));
  // An address without entries gives an empty list and doesn't throw, unlike an unknown ID given
  // to HideEntries.
  EXPECT_TRUE(HideEntriesFrom(db, "198.51.100.1", 0, "", {"kim", kNow}).empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, HiddenEntriesTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
