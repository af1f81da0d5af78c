/*
 * Checks SearchEntries against a plain scan that reads the visible rows and applies EntryMatches
 * in C++. The random test fills a board, mixes in changes through RandomChange and, after each
 * round, compares both the full result and one page with the scan. The other tests use fixed texts
 * to cover writes from another process, hiding, the cap on counted hits, and an index still being
 * built. The random helpers share one std::mt19937 per board, so the order in which they draw from
 * it decides the texts and changes of a run.
 */
#include "store/entry_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "db/database_error.h"
#include "db/testing/other_process.h"
#include "store/hidden_entries.h"
#include "store/search_index.h"
#include "store/search_text.h"
#include "store/store_errors.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

using testing::TestDatabase;

// Pieces the random texts and queries are made of: a few Chinese
// characters (so words repeat), Latin letters in both cases and widths,
// blanks, line breaks and character references.
const std::vector<std::string> kPieces = {
    "資", "料", "庫", "連", "線",   "問",    "題",       "的",   "a",   "B",   "ａ",  "Ｂ",
    "s",  "p",  " ",  "　", "<br>", "&amp;", "&#36039;", "&lt;", "ASP", "sql", "資料"};

// Joins 0 to `longest` pieces. The bound counts pieces, not characters: one piece may be a whole
// "<br>" or "&#36039;", and 0 pieces give an empty text.
std::string RandomText(std::mt19937& random, int longest) {
  std::string text;
  const int pieces = std::uniform_int_distribution<int>(0, longest)(random);
  for (int i = 0; i < pieces; ++i) {
    text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  }
  return text;
}

// One draw in ten gives NULL; the rest give text that may itself be empty, so the search meets
// both kinds of missing value.
Value RandomColumn(std::mt19937& random, int longest) {
  if (std::uniform_int_distribution<int>(0, 9)(random) == 0) return Value::Null();
  return Value(RandomText(random, longest));
}

// Types one to three words with a blank between them. About one word in four is random text, which
// may be empty or hold blanks and references of its own, so the parsed query can have more or
// fewer words than were drawn here.
std::string RandomTyped(std::mt19937& random) {
  static const std::vector<std::string> kWords = {
      "資",  "料", "資料",      "料庫連", "資料庫連", "asp",     "ＡＳＰ",
      "Sql", "ab", "\"資 料\"", "name:a", "line:ASP", "line:資", "name:ｂ",
      "&",   "<",  "\"a b\"",   "問題的", "x"};
  std::string typed;
  const int words = std::uniform_int_distribution<int>(1, 3)(random);
  for (int i = 0; i < words; ++i) {
    if (i > 0) typed += ' ';
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) {
      typed += RandomText(random, 3);
    } else {
      typed += kWords[std::uniform_int_distribution<std::size_t>(0, kWords.size() - 1)(random)];
    }
  }
  return typed;
}

// The IDs a plain scan of the rows finds, newest first.
std::vector<std::int64_t> ScannedIds(TestDatabase& board, const SearchQuery& query) {
  std::vector<std::int64_t> ids;
  db::Recordset rs;
  // Hidden entries are left out by the statement and the words are matched in C++, so the expected
  // IDs don't pass through the search index.
  rs.Open(
      "SELECT ID, NAME, TOPIC, MESSAGE, LINE FROM sort WHERE ID NOT IN (SELECT ID FROM "
      "sort_hidden) ORDER BY ID DESC",
      board.connection(), db::CursorType::kKeyset, db::LockType::kReadOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    // The fields are handed over as topic, message, name, line, which is not the order of the
    // columns in the SELECT.
    if (EntryMatches(query, SearchableTextOf(rs.Fields(2).value(), rs.Fields(3).value(),
                                             rs.Fields(1).value(), rs.Fields(4).value()))) {
      ids.push_back(rs.Fields(0).value().AsInteger());
    }
  }
  return ids;
}

std::vector<std::int64_t> IdsOf(const SearchResult& result) {
  std::vector<std::int64_t> ids;
  for (const MessageRow& row : result.rows) ids.push_back(row.id.AsInteger());
  return ids;
}

// Text that doesn't parse becomes a default SearchQuery instead of making std::get throw, so a
// random round goes on and compares search and scan on that query as well.
SearchQuery Parsed(const std::string& typed) {
  auto parsed = ParseSearchQuery(typed);
  return std::holds_alternative<SearchQuery>(parsed) ? std::get<SearchQuery>(parsed)
                                                     : SearchQuery{};
}

void Insert(TestDatabase& board, std::mt19937& random, Value id = Value::Null()) {
  // The values stand in a braced list, which C++ evaluates from left to right, so the random
  // columns are drawn in a fixed order.
  board.Run(
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER) VALUES "
      "(?, ?, 'm', ?, ?, '1', ?, 1)",
      {std::move(id), RandomColumn(random, 3), RandomColumn(random, 4), RandomColumn(random, 12),
       RandomColumn(random, 2)});
}

std::vector<std::int64_t> AllIds(TestDatabase& board) {
  std::vector<std::int64_t> ids;
  db::Recordset rs;
  rs.Open("SELECT ID FROM sort", board.connection(), db::CursorType::kKeyset,
          db::LockType::kReadOnly);
  for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Fields(0).value().AsInteger());
  return ids;
}

// One change as another tool or the operator makes it.
void RandomChange(TestDatabase& board, std::mt19937& random) {
  // Read afresh for each change, since earlier changes may have added, deleted or renumbered
  // entries.
  const std::vector<std::int64_t> ids = AllIds(board);
  // Must not be called while `ids` is empty: size() - 1 would wrap round to the largest size_t and
  // the index would run past the end.
  const auto any_id = [&] {
    return Value(ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(random)]);
  };
  // An empty board allows only case 0, the insert; the other cases may call any_id and need an
  // entry to work on.
  switch (std::uniform_int_distribution<int>(0, ids.empty() ? 0 : 7)(random)) {
    case 0:
      Insert(board, random);
      break;
    case 1:
      board.Run("UPDATE sort SET MESSAGE = ?, TOPIC = ? WHERE ID = ?",
                {RandomColumn(random, 10), RandomColumn(random, 3), any_id()});
      break;
    case 2:
      board.Run("UPDATE sort SET NAME = ?, LINE = ? WHERE ID = ?",
                {RandomColumn(random, 3), RandomColumn(random, 2), any_id()});
      break;
    case 3:
      board.Run("DELETE FROM sort WHERE ID = ?", {any_id()});
      break;
    case 4:
      // HideEntries throws for an ID without an entry, so the ID has to come from the list just
      // read.
      HideEntries(board.connection(), {any_id().AsInteger()}, "", {"test", 1});
      break;
    case 5:
      board.Run("DELETE FROM sort_hidden WHERE ID = ?", {any_id()});
      break;
    case 6:
      // In SQLite, the removal of the old row by REPLACE fires delete triggers only if
      // recursive_triggers is on, so this change takes another path than a plain DELETE or UPDATE.
      if (board.engine() == db::Dialect::kSqlite) {  // no REPLACE on the server
        board.Run(
            "INSERT OR REPLACE INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, "
            "LINE, EXPER) VALUES (?, 'r', 'm', ?, ?, '2', NULL, 1)",
            {any_id(), RandomColumn(random, 3), RandomColumn(random, 8)});
      } else {
        Insert(board, random);
      }
      break;
    case 7:
      // The largest ID plus 1000 can't clash with an entry on the board, and it moves the entry to
      // the front of the newest-first order. With 40 as the largest ID, the entry becomes 1040.
      board.Run("UPDATE sort SET ID = ? WHERE ID = ?",
                {Value(*std::max_element(ids.begin(), ids.end()) + 1000), any_id()});
      break;
  }
}

class EntrySearchTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(EntrySearchTest, FindsExactlyWhatAScanOfTheRowsFinds) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    TestDatabase board(GetParam());
    std::mt19937 random(seed);
    for (int i = 0; i < 40; ++i) Insert(board, random);
    for (int round = 0; round < 40; ++round) {
      // Zero to three changes come before each search, so some searches follow several changes at
      // once and others follow none.
      for (int i = std::uniform_int_distribution<int>(0, 3)(random); i > 0; --i) {
        RandomChange(board, random);
      }
      const std::string typed = RandomTyped(random);
      const SearchQuery query = Parsed(typed);
      const std::vector<std::int64_t> scanned = ScannedIds(board, query);
      SearchResult all;
      try {
        // The limit can't cut off a hit: 40 first rows and at most 3 new ones in each of 40 rounds
        // make 160 at most. That is also why `more` must be false below.
        all = SearchEntries(board.connection(), query, 0, 1000);
      } catch (const db::DatabaseError& e) {
        FAIL() << e.detail();
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + " query " +
                   typed);
      EXPECT_EQ(IdsOf(all), scanned);
      EXPECT_EQ(all.count, static_cast<std::int64_t>(scanned.size()));
      EXPECT_FALSE(all.more);
      // Skipping 2 and taking 3 asks for the third to fifth hit. The two min calls keep the
      // expected range inside the scan: 4 hits leave two IDs, and a single hit gives an empty
      // range.
      const SearchResult page = SearchEntries(board.connection(), query, 2, 3);
      const std::vector<std::int64_t> expected(
          scanned.begin() + std::min<std::size_t>(2, scanned.size()),
          scanned.begin() + std::min<std::size_t>(5, scanned.size()));
      EXPECT_EQ(IdsOf(page), expected);
    }
  }
}

TEST_P(EntrySearchTest, AnotherToolsInsertAHideAndAPurgeAreSeenByTheNextSearch) {
  TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const SearchQuery query = Parsed("資料庫");
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, 0);
  // The rows are written by another process, so the search can learn of them only through the
  // database. The second message spells its last character as the reference &#24235;, and entry 8
  // must be found all the same.
  ASSERT_TRUE(vorel::testing::RunInOtherProcess(
      board.engine(), board.target(),
      {"INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) VALUES (7, 'n', 'm', "
       "'t', '我的資料庫', '1', 1)",
       "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) VALUES (8, 'n', 'm', "
       "'t', '資料&#24235;', '2', 1)"}));
  EXPECT_EQ(IdsOf(SearchEntries(db, query, 0, 30)), (std::vector<std::int64_t>{8, 7}));
  HideEntries(db, {8}, "", {"test", 1});
  EXPECT_EQ(IdsOf(SearchEntries(db, query, 0, 30)), (std::vector<std::int64_t>{7}));
  // A purge hides what an address posted.
  board.Run("INSERT INTO sort_origin (ID, ADDRESS, POSTED) VALUES (7, '203.0.113.7', 10)");
  // Entry 7 has the only origin row this test adds, and its moment 10 is not before the bound 0,
  // so the purge returns 7 alone.
  EXPECT_EQ(HideEntriesFrom(db, "203.0.113.7", 0, "purge", {"test", 20}), (std::vector<std::int64_t>{7}));
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, 0);
  // Removes the side table's row by plain SQL instead of UnhideEntries; the next search must show
  // 7 again while 8 stays hidden.
  board.Run("DELETE FROM sort_hidden WHERE ID = 7");
  EXPECT_EQ(IdsOf(SearchEntries(db, query, 0, 30)), (std::vector<std::int64_t>{7}));
  ASSERT_TRUE(vorel::testing::RunInOtherProcess(board.engine(), board.target(),
                                                {"DELETE FROM sort WHERE ID = 7"}));
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, 0);
  // Entry 8 is shown again but loses its matching text before the next search, which has to take
  // in both changes together to find nothing.
  ASSERT_TRUE(vorel::testing::RunInOtherProcess(
      board.engine(), board.target(),
      {"DELETE FROM sort_hidden", "UPDATE sort SET MESSAGE = 'none' WHERE ID = 8"}));
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, 0);
  // TRUNCATE fires no row triggers in PostgreSQL, and SQLite has no such statement. Entry 8 gets
  // matching text just before the table is emptied, so a hit left over from it would show up
  // beside the expected 9.
  if (board.engine() == db::Dialect::kPostgres) {
    ASSERT_TRUE(vorel::testing::RunInOtherProcess(
        board.engine(), board.target(),
        {"UPDATE sort SET MESSAGE = '資料庫' WHERE ID = 8", "TRUNCATE sort_entries",
         "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) VALUES (9, 'n', 'm', "
         "'t', '舊資料庫', '1', 1)"}));
    EXPECT_EQ(IdsOf(SearchEntries(db, query, 0, 30)), (std::vector<std::int64_t>{9}));
  }
}

TEST_P(EntrySearchTest, ManyHitsAreCountedUpToTheCap) {
  TestDatabase board(GetParam());
  // The joined lists multiply to 2 x 2 x 10 x 26 = 1,040 rows, given one row in sort_version. That
  // is just above the 1,000 hits that are counted.
  board.Run(
      "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) SELECT 'n', 'm', 't', "
      "'資料', '1', 1 FROM sort_version, (SELECT 1 AS a UNION ALL SELECT 2) x1, (SELECT 1 "
      "AS a UNION ALL SELECT 2) x2" +
      std::string(board.engine() == db::Dialect::kPostgres ? "" : "") +
      ", (SELECT 1 AS a UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
      "SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9 "
      "UNION ALL SELECT 10) x3, (SELECT 1 AS a UNION ALL SELECT 2 UNION ALL SELECT 3 UNION "
      "ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
      "SELECT 8 UNION ALL SELECT 9 UNION ALL SELECT 10 UNION ALL SELECT 11 UNION ALL "
      "SELECT 12 UNION ALL SELECT 13 UNION ALL SELECT 14 UNION ALL SELECT 15 UNION ALL "
      "SELECT 16 UNION ALL SELECT 17 UNION ALL SELECT 18 UNION ALL SELECT 19 UNION ALL "
      "SELECT 20 UNION ALL SELECT 21 UNION ALL SELECT 22 UNION ALL SELECT 23 UNION ALL "
      "SELECT 24 UNION ALL SELECT 25 UNION ALL SELECT 26) x4");  // 1,040 rows
  // All 1,040 rows match, so the count stops at 1,000, `more` is set and the limit alone decides
  // that 30 rows come back.
  const SearchResult result = SearchEntries(board.connection(), Parsed("料"), 0, 30);
  EXPECT_EQ(result.count, kHitsCountedAtMost);
  EXPECT_TRUE(result.more);
  EXPECT_EQ(result.rows.size(), 30u);
}

TEST_P(EntrySearchTest, WhileALargeBuildIsUnderWaySearchIsNotReady) {
  TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const SearchQuery query = Parsed("資料");
  board.Run(
      "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) VALUES ('n', 'm', 't', "
      "'資料', '1', 1)");
  RestartSearchIndex(db);
  // A board this small is built by the search itself.
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, 1);

  // Each pass copies the whole table into itself and so doubles it: one row becomes 2 to the 12th,
  // or 4,096.
  for (int i = 0; i < 12; ++i) {
    board.Run(
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, EXPER) SELECT NAME, MAIL, "
        "TOPIC, MESSAGE, ORDER1, EXPER FROM sort");
  }  // 4,096 rows
  RestartSearchIndex(db);
  // At this size the search no longer builds the index itself but throws until the steps below
  // have finished it.
  EXPECT_THROW(SearchEntries(db, query, 0, 30), SearchNotReady);
  // One step of 1000 can't finish 4,096 rows, so the index must still report that it isn't ready.
  BuildSearchIndexStep(db, 1000);
  EXPECT_FALSE(SearchIndexReady(db));
  EXPECT_THROW(SearchEntries(db, query, 0, 30), SearchNotReady);
  // Changes an entry between two steps of the build. The finished index must hold its new text,
  // which the search for "x" at the end checks.
  board.Run("UPDATE sort SET MESSAGE = 'x' WHERE ID = (SELECT min(ID) FROM sort)");
  while (!BuildSearchIndexStep(db, 1000).ready) {
  }
  // The changed row no longer matches, which leaves 4,095 hits, still far above the cap.
  EXPECT_EQ(SearchEntries(db, query, 0, 30).count, kHitsCountedAtMost);
  EXPECT_EQ(SearchEntries(db, Parsed("x"), 0, 30).count, 1);
}

// Supplies the engines to the suite; a TEST_P body runs only for values given by such an
// instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, EntrySearchTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
