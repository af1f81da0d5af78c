// The copy between engines: a board with replies, NULLs, CJK text, hidden
// entries, bans and origins going SQLite -> PostgreSQL -> SQLite unchanged,
// later saves numbered past the copied IDs, and every refusal or stop
// leaving the target as it was.
#include "operators/board_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "operators/board_export.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"
#include "store/entry_origins.h"
#include "store/side_statements.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;

std::string Export(TestDatabase& board) {
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  ExportBoard(board.connection(), out, quiet);
  return out.str();
}

CopyReport Copy(TestDatabase& from, TestDatabase& to, StopRequest stop = {}) {
  Progress quiet = Progress::Silent();
  return CopyBoard(from.connection(), to.connection(), quiet, stop);
}

// The side tables' rows, each value with its kind.
std::string SideRows(TestDatabase& board) {
  std::string out;
  for (const char* sql :
       {"SELECT ID, REASON, HIDDEN_AT FROM sort_hidden ORDER BY ID",
        "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban ORDER BY ID",
        "SELECT ID, ADDRESS, POSTED, PARENT, LIKENESS FROM sort_origin ORDER BY ID"}) {
    out += board.Select(sql) + "--\n";
  }
  return out;
}

// The sample board with NULLs, CJK and markup, a gap in the IDs, two
// hidden entries, bans (one lifted, so their IDs have a gap) and origins.
void PlaceModeratedBoard(TestDatabase& board) {
  const auto ids = testing::PlaceSampleBoard(board);
  board.Run("UPDATE sort SET ICQ = 12345, ADDDATE = '2003-04-05 06:07:08' WHERE ORDER1 = '999998'");
  board.Run(
      "UPDATE sort SET LINE = NULL, MAIL = NULL, MESSAGE = '一<br>\n\"二\" &amp;' "
      "WHERE ORDER1 = '999999-0'");
  board.Run(
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, "
      "LINE, EXPER, PRO, ICQ) VALUES (40, '王', 'w@x', '問', '答', '999996', 0, 0, "
      "'2004-01-02 03:04:05', 'SQL', 1, 'ASP', 7)");
  board.Run(store::kInsertHidden, {ids.at("999999-1"), "廣告", 1700000000});
  board.Run(store::kInsertHidden, {ids.at("999998"), "", 1700000001});
  for (const char* value : {"10.0.0.1", "垃圾", "spam@x"}) {
    board.Run(store::kInsertBan, {"word", value, "理由", 1700000000, Value()});
  }
  board.Run("DELETE FROM sort_ban WHERE VALUE = '垃圾'");
  board.Run(store::kInsertOrigin, {ids.at("999999"), "192.0.2.1", 1700000000, Value(), Value()});
  board.Run(store::kInsertOrigin,
            {ids.at("999999-0"), "2001:db8::1", 1700000100, ids.at("999999"), Value()});
  store::FillMissingLikeness(board.connection());
}

TEST(BoardCopyTest, BoardGoesToTheServerAndBackUnchanged) {
  TestDatabase source;
  PlaceModeratedBoard(source);
  const std::string exported = Export(source);

  TestDatabase server(db::Dialect::kPostgres);
  CopyReport there = Copy(source, server);
  EXPECT_TRUE(there.ok()) << (there.check.ok() ? "" : there.check.problems[0].text);
  EXPECT_EQ(there.entries, 7);
  EXPECT_EQ(there.hidden, 2);
  EXPECT_EQ(there.bans, 2);
  EXPECT_EQ(there.origins, 2);
  EXPECT_EQ(Export(server), exported);
  EXPECT_EQ(SideRows(server), SideRows(source));

  TestDatabase back;
  const CopyReport home = Copy(server, back);
  EXPECT_TRUE(home.ok());
  EXPECT_EQ(home.entries, 7);
  EXPECT_EQ(back.Dump(), source.Dump());  // every column with its kind, and the numbering
  EXPECT_EQ(SideRows(back), SideRows(source));
  EXPECT_EQ(Export(back), exported);
}

// A board from before origins kept a likeness hash has no such column: the
// copy works each row's hash out from its entry.
TEST(BoardCopyTest, OriginsOfABoardWithoutTheLikenessHashGainIt) {
  TestDatabase source;
  PlaceModeratedBoard(source);
  const std::string side_rows = SideRows(source);
  source.Run("DROP INDEX sort_origin_likeness");
  source.Run("ALTER TABLE sort_origin DROP COLUMN LIKENESS");

  TestDatabase server(db::Dialect::kPostgres);
  const CopyReport there = Copy(source, server);
  EXPECT_TRUE(there.ok());
  EXPECT_EQ(there.origins, 2);
  EXPECT_EQ(SideRows(server), side_rows);
  EXPECT_EQ(server.Select("SELECT count(*) FROM sort_origin WHERE LIKENESS IS NULL"), "0\n");
}

TEST(BoardCopyTest, LaterSavesOnTheServerAreNumberedPastTheCopiedIds) {
  TestDatabase source;
  PlaceModeratedBoard(source);
  TestDatabase server(db::Dialect::kPostgres);
  ASSERT_TRUE(Copy(source, server).ok());
  EXPECT_EQ(server.Place("新", "n@x", "999995", 0, 0, 1), 41);
  server.Run(store::kInsertBan, {"name", "新", "", 1700000002, Value()});
  EXPECT_EQ(server.Select("SELECT max(ID) FROM sort_ban"), "4\n");
}

TEST(BoardCopyTest, UsedTargetRefusedAndLeftAsItWas) {
  struct Case {
    const char* label;
    const char* prepare;
    std::string message;
  } cases[] = {
      {"an entry",
       "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO) "
       "VALUES ('a', 'a@x', 't', 'm', '999999', 'ASP', 1, 'SQL')",
       "the target board already has 1 entries; copy into an empty board"},
      {"a ban only", "INSERT INTO sort_ban (KIND, VALUE, ADDED) VALUES ('word', 'x', 1)",
       "the target board already has 1 bans; copy into an empty board"},
  };
  TestDatabase source;
  PlaceModeratedBoard(source);
  for (db::Dialect engine : vorel::testing::kEngines) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (engine == db::Dialect::kPostgres ? " postgres" : ""));
      TestDatabase target(engine);
      target.Run(c.prepare);
      const std::string before = target.Dump() + SideRows(target);
      try {
        Copy(source, target);
        ADD_FAILURE() << "copied into a used board";
      } catch (const OperatorError& e) {
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_EQ(target.Dump() + SideRows(target), before);
    }
  }
}

// A board of more entries than a batch, with long messages, goes into
// either engine whole and passes the check (on SQLite a batch's statement
// journal outgrows its first memory).
TEST(BoardCopyTest, ALongBoardGoesIntoEitherEngineWhole) {
  TestDatabase source;
  constexpr int kEntries = 3000;
  source.Run(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
      "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, EXPER) SELECT "
      "'p' || i, 'p@x', 't', printf('%.*c', 1024, 'm'), CAST(999999 - i AS TEXT), 0, 0, 1 FROM n",
      {Value(kEntries)});
  for (db::Dialect engine : vorel::testing::kEngines) {
    TestDatabase target(engine);
    const CopyReport report = Copy(source, target);
    EXPECT_EQ(report.entries, kEntries) << ::testing::PrintToString(engine);
    EXPECT_TRUE(report.check.ok()) << ::testing::PrintToString(engine);
    EXPECT_EQ(Export(target), Export(source)) << ::testing::PrintToString(engine);
  }
}

TEST(BoardCopyTest, StopLeavesTheTargetEmpty) {
  TestDatabase source;
  PlaceModeratedBoard(source);
  std::atomic<bool> asked{true};
  for (db::Dialect engine : vorel::testing::kEngines) {
    TestDatabase target(engine);
    EXPECT_THROW(Copy(source, target, StopRequest(&asked)), Stopped);
    EXPECT_EQ(target.Dump() + SideRows(target), TestDatabase(engine).Dump() + "--\n--\n--\n");
  }
}

}  // namespace
}  // namespace vorel::operators
