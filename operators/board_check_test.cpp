// What the check finds on a board: nothing on one as saves leave it, and
// each kind of fault, one at a time, named by its entry or poster.
#include "operators/board_check.h"

#include <gtest/gtest.h>

#include "db/testing/test_databases.h"
#include "operators/testing/sample_board.h"
#include "store/earlier_layouts.h"
#include "store/schema_version.h"
#include "store/testing/earlier_boards.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;

// Flattens a report to one line per problem, "kind|id|text", with "-" where the problem belongs to
// no single entry. Tests compare the whole string, so the wording, the number and the order of
// problems all count, and "" means that none was found.
std::string Found(const CheckReport& report) {
  std::string out;
  for (const Problem& p : report.problems) {
    // The ID is optional and is only read when set: a depth fault on entry 4 gives "depth|4|...",
    // a fault of the version row "version|-|...".
    out += p.kind + "|" + (p.id ? std::to_string(*p.id) : "-") + "|" + p.text + "\n";
  }
  return out;
}

// Checks through the board's own connection and with no stop request, so a test sees the state its
// earlier statements left.
CheckReport Check(TestDatabase& board) {
  Progress quiet = Progress::Silent();
  return CheckBoard(board.connection(), quiet);
}

TEST(BoardCheckTest, BoardAsSavesLeaveItIsOk) {
  TestDatabase board;
  testing::PlaceSampleBoard(board);
  const CheckReport report = Check(board);
  EXPECT_EQ(Found(report), "");
  // The count shows that the rows were really read; an empty problem list alone could also come
  // from a check that looked at nothing.
  EXPECT_EQ(report.entries, 6);
  EXPECT_TRUE(report.ok());
}

// After the last six-digit key the board numbers threads with leading
// zeros; those keys are its own too, while zeros before fewer digits are not.
TEST(BoardCheckTest, LongerThreadKeysAreTheBoardsOwn) {
  TestDatabase board;
  // Past the zeros these keys have six digits: 00999999 leaves 999999 and 0100000 leaves 100000.
  // As text they sort in the order placed, "00" before "01" before "1". The root 0100000 is given
  // ORDER3 1 because 0100000-0 answers it; a 0 there would add a reply count fault.
  board.Place("a", "a@x", "00999999", 0, 0, 5);
  board.Place("a", "a@x", "0100000", 0, 1, 5);
  board.Place("a", "a@x", "0100000-0", 1, 0, 5);
  board.Place("a", "a@x", "100000", 0, 0, 5);
  EXPECT_EQ(Found(Check(board)), "");
  // Without its zeros 0012345 has five digits, so it alone is reported. The EXPER of 5 on the four
  // rows before is above their number and then equal to it, which is no fault either way.
  const std::int64_t odd = board.Place("a", "a@x", "0012345", 0, 0, 5);
  EXPECT_EQ(Found(Check(board)), "key|" + std::to_string(odd) + "|entry " + std::to_string(odd) +
                                     " (ORDER1 0012345): a thread's key is not six digits\n");
}

TEST(BoardCheckTest, EmptyBoardIsOk) {
  TestDatabase board;
  const CheckReport report = Check(board);
  EXPECT_TRUE(report.ok()) << Found(report);
  EXPECT_EQ(report.entries, 0);
}

// Saves that count a poster's removed entry leave EXPER above the rows.
TEST(BoardCheckTest, ExperienceAboveTheRowsIsNoProblem) {
  TestDatabase board;
  const auto ids = testing::PlaceSampleBoard(board);
  // Removing 999999-1 leaves its poster one row fewer, while the EXPER kept for that poster stays
  // as it was.
  board.Run("DELETE FROM sort WHERE ID = ?", {ids.at("999999-1")});
  // 999999 had two direct replies and now has one. Without this update the check would rightly
  // report the reply count, and the test could not show that the experience passes.
  board.Run("UPDATE sort SET ORDER3 = 1 WHERE ORDER1 = '999999'");
  EXPECT_EQ(Found(Check(board)), "");
}

// Works from a table: a case breaks a newly placed sample board with a few statements and gives
// the full text the check must return. As the whole text is compared, a fault that sets off a
// second problem fails its case, and so does one reported under another kind.
TEST(BoardCheckTest, EachFaultIsNamed) {
  struct Case {
    const char* label;
    // Some faults take several statements to stay single. Moving 999999-1 under the absent 999996
    // also takes a reply from 999999, so that entry's ORDER3 goes from 2 to 1; otherwise a reply
    // count problem would come along with the missing parent.
    std::vector<std::string> faults;  // statements; $ID(key) is replaced by the entry's ID
    std::string found;
  } cases[] = {
      {"parent missing",
       {"UPDATE sort SET ORDER1 = '999996-0', ORDER3 = 0 WHERE ORDER1 = '999999-1'",
        "UPDATE sort SET ORDER3 = 1 WHERE ORDER1 = '999999'"},
       "key|$ID(999999-1)|entry $ID(999999-1) (ORDER1 999996-0): its parent 999996 is missing\n"},
      {"wrong depth",
       {"UPDATE sort SET ORDER2 = 2 WHERE ORDER1 = '999999-1'"},
       "depth|$ID(999999-1)|entry $ID(999999-1) (ORDER1 999999-1): ORDER2 is 2, its ORDER1 has 1 "
       "\"-\" parts\n"},
      {"reply count",
       {"UPDATE sort SET ORDER3 = 3 WHERE ORDER1 = '999999'"},
       "replies|$ID(999999)|entry $ID(999999) (ORDER1 999999): ORDER3 is 3, it has 2 direct "
       "replies\n"},
      {"null reply count",
       {"UPDATE sort SET ORDER3 = NULL WHERE ORDER1 = '999998'"},
       "replies|$ID(999998)|entry $ID(999998) (ORDER1 999998): ORDER3 is null, it has 0 direct "
       "replies\n"},
      {"root key length",
       {"UPDATE sort SET ORDER1 = '1000000' WHERE ORDER1 = '999997'"},
       "key|$ID(999997)|entry $ID(999997) (ORDER1 1000000): a thread's key is not six digits\n"},
      {"reply number",
       {"UPDATE sort SET ORDER1 = '999999-01' WHERE ORDER1 = '999999-1'"},
       "key|$ID(999999-1)|entry $ID(999999-1) (ORDER1 999999-01): the reply's number is not a "
       "plain number\n"},
      {"same key twice",
       {"UPDATE sort SET ORDER1 = '999998' WHERE ORDER1 = '999997'"},
       "key|$ID(999997)|entry $ID(999997) (ORDER1 999998): the same ORDER1 as entry "
       "$ID(999998)\n"},
      {"no key",
       {"UPDATE sort SET ORDER1 = NULL WHERE ORDER1 = '999997'"},
       "key|$ID(999997)|entry $ID(999997) has no ORDER1\n"},
      {"experience edited by hand",
       {"UPDATE sort SET EXPER = 7 WHERE ORDER1 = '999999-0-0'"},
       "experience|-|poster 小明 <小明@example.com>: EXPER differs among their 3 entries (3 to "
       "7)\n"},
      {"experience below the rows",
       {"UPDATE sort SET EXPER = 1 WHERE NAME = '阿華'"},
       "experience|-|poster 阿華 <阿華@example.com>: EXPER 1 is below their 2 entries\n"},
      {"experience missing",
       {"UPDATE sort SET EXPER = NULL WHERE ORDER1 = '999997'"},
       "experience|-|poster Tom \"T\" <Tom \"T\"@example.com>: 1 of their 1 entries have no "
       "EXPER\n"},
      {"version count",
       {"UPDATE sort_version SET ENTRIES = 9"},
       "version|-|the version row counts 9 entries, the table holds 6\n"},
      {"version trigger gone",
       {"DROP TRIGGER sort_version_insert"},
       "version|-|the version row has 9 of its 10 triggers, so changes go uncounted\n"},
      {"write trigger gone",
       {"DROP TRIGGER sort_write_update"},
       "table|-|the view sort has 2 of its 3 write triggers, so other tools' writes to it "
       "fail\n"},
      {"ranking count off",
       {"UPDATE sort_ranking SET ENTRIES = ENTRIES + 1 WHERE NAME = '阿華'"},
       "ranking|-|the ranking's kept counts differ from the rows' (2 differences)\n"},
      {"poster's group missing",
       {"DELETE FROM sort_poster_groups WHERE NAME = '阿華'"},
       "ranking|-|the ranking's kept counts differ from the rows' (1 differences)\n"},
      {"raise counts ahead of the poster's",
       {"UPDATE sort_entries SET RAISED = 5 WHERE NAME = '阿華'"},
       "ranking|-|2 entries hold a raise count (RAISED) ahead of their poster's in sort_posters, "
       "so their EXPER shows other than written: another tool wrote sort_entries or sort_posters "
       "directly\n"},
      {"no version row",
       {"DELETE FROM sort_version"},
       "version|-|the version table sort_version has no row\n"},
      {"no version table",
       {"DROP TRIGGER sort_version_insert", "DROP TRIGGER sort_version_update",
        "DROP TRIGGER sort_version_delete", "DROP TRIGGER sort_version_reorder",
        "DROP TABLE sort_version"},
       "version|-|there is no version table sort_version\n"},
      {"no table", {"DROP VIEW sort"}, "table|-|there is no table sort\n"},
      {"another table",
       {"DROP VIEW sort", "CREATE TABLE sort (ID INTEGER PRIMARY KEY, NAME TEXT)"},
       "table|-|the table sort has the columns ID, NAME, not the thirteen of the board\n"},
  };
  // A new board for every case keeps one fault from showing up in the next case's report.
  for (const Case& c : cases) {
    TestDatabase board;
    const auto ids = testing::PlaceSampleBoard(board);
    // The order matters: a table named sort can only be created once the view of that name is
    // dropped, since tables and views share their names.
    for (const std::string& fault : c.faults) board.Run(fault);
    // Marks are filled in here, in the expected text; the statements above are run as they are
    // written.
    std::string expected = c.found;
    // The map holds the keys the entries were placed under. An entry whose ORDER1 a fault has
    // changed or set to NULL is therefore still found by its first key, as $ID(999997) is in the
    // case "no key".
    for (const auto& [key, id] : ids) {
      // The closing bracket is part of the mark, so that "$ID(999999)" does not match inside
      // "$ID(999999-1)".
      const std::string mark = "$ID(" + key + ")";
      // Searches from the start again after each replacement, as a mark usually stands twice in a
      // line: with ID 4, "key|$ID(999999-1)|entry $ID(999999-1)" becomes "key|4|entry 4". The loop
      // ends because the digits put in never form a mark.
      for (auto at = expected.find(mark); at != std::string::npos; at = expected.find(mark)) {
        expected.replace(at, mark.size(), std::to_string(id));
      }
    }
    EXPECT_EQ(Found(Check(board)), expected) << c.label;
  }
}

// On the server the same check runs but the engine's integrity check, and
// the columns are read from its catalogue.
TEST(BoardCheckTest, ServerBoardIsCheckedToo) {
  // PostgreSQL's DROP TRIGGER has to name the table too, and unquoted names are folded to lower
  // case there. That is why a table created with ID and NAME is reported with the columns id,
  // name.
  struct Case {
    const char* label;
    std::vector<std::string> faults;
    // The version row's triggers number 9 here against 10 on SQLite, so the expected text of that
    // case cannot be shared between the engines.
    std::string found;  // with the sample board's IDs, 1 to 6 in key order of placing
  } cases[] = {
      {"as saves leave it", {}, ""},
      {"wrong depth",
       {"UPDATE sort SET ORDER2 = 2 WHERE ORDER1 = '999999-1'"},
       "depth|4|entry 4 (ORDER1 999999-1): ORDER2 is 2, its ORDER1 has 1 \"-\" parts\n"},
      {"version trigger gone",
       {"DROP TRIGGER sort_version_raise ON sort_posters"},
       "version|-|the version row has 8 of its 9 triggers, so changes go uncounted\n"},
      {"write trigger gone",
       {"DROP TRIGGER sort_write_delete ON sort"},
       "table|-|the view sort has 2 of its 3 write triggers, so other tools' writes to it "
       "fail\n"},
      {"ranking count off",
       {"UPDATE sort_ranking SET ENTRIES = ENTRIES + 1 WHERE NAME = '阿華'"},
       "ranking|-|the ranking's kept counts differ from the rows' (2 differences)\n"},
      {"another table",
       {"DROP VIEW sort", "CREATE TABLE sort (ID bigint PRIMARY KEY, NAME text)"},
       "table|-|the table sort has the columns id, name, not the thirteen of the board\n"},
  };
  for (const Case& c : cases) {
    TestDatabase board(db::Dialect::kPostgres);
    // The returned IDs are not needed, since the expected texts hold them as plain numbers. These
    // rely on the board being new, with numbering that starts at 1.
    testing::PlaceSampleBoard(board);
    for (const std::string& fault : c.faults) board.Run(fault);
    EXPECT_EQ(Found(Check(board)), c.found) << c.label;
  }
}

// Every table, view, index and trigger (on the server also function) that
// is not the board's, or is the board's with another definition, is named:
// another tool's trigger could delete every save.
TEST(BoardCheckTest, SchemaObjectsThatAreNotTheBoardsAreNamed) {
  // The two openings tell apart an object the board does not know and one that has a board
  // object's name but another definition. They are std::string so that the literals below can be
  // joined to them with +.
  const std::string kForeign = "schema|-|the ";
  const std::string kDiffers = "schema|-|the board's ";
  struct Case {
    const char* label;
    db::Dialect engine;
    // On PostgreSQL a trigger's body is a function of its own, so the eraser there takes two
    // statements and gives two problems, where SQLite gives one.
    std::vector<std::string> changes;
    // The order is part of what is expected: index before table before view, and function before
    // trigger, whatever order the statements ran in.
    std::string found;
  } cases[] = {
      {"a trigger deleting every save", db::Dialect::kSqlite,
       {"CREATE TRIGGER sort_eraser AFTER INSERT ON sort_entries BEGIN DELETE FROM sort_entries "
        "WHERE ID = NEW.ID; END"},
       kForeign + "trigger sort_eraser on sort_entries is not the board's\n"},
      {"an index, a table and a view", db::Dialect::kSqlite,
       {"CREATE INDEX sort_topic ON sort_entries (TOPIC)", "CREATE TABLE notes (x TEXT)",
        "CREATE VIEW sort_copy AS SELECT * FROM sort"},
       kForeign + "index sort_topic on sort_entries is not the board's\n" + kForeign +
           "table notes is not the board's\n" + kForeign + "view sort_copy is not the board's\n"},
      {"the board's trigger made anew", db::Dialect::kSqlite,
       {"DROP TRIGGER sort_write_delete",
        "CREATE TRIGGER sort_write_delete INSTEAD OF DELETE ON sort BEGIN SELECT 1; END"},
       kDiffers + "trigger sort_write_delete on sort differs from the one this build makes\n"},
      {"the board's index on another column", db::Dialect::kSqlite,
       {"DROP INDEX sort_order1", "CREATE INDEX sort_order1 ON sort_entries (TOPIC)"},
       kDiffers + "index sort_order1 on sort_entries differs from the one this build makes\n"},
      {"a trigger deleting every save", db::Dialect::kPostgres,
       {"CREATE FUNCTION sort_eraser() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN DELETE FROM "
        "sort_entries WHERE ID = NEW.ID; RETURN NULL; END $$",
        "CREATE TRIGGER sort_eraser AFTER INSERT ON sort_entries FOR EACH ROW EXECUTE FUNCTION "
        "sort_eraser()"},
       kForeign + "function sort_eraser() is not the board's\n" + kForeign +
           "trigger sort_eraser on sort_entries is not the board's\n"},
      {"a column more and an index on another column", db::Dialect::kPostgres,
       {"ALTER TABLE sort_ban ADD COLUMN NOTE text", "DROP INDEX sort_poster",
        "CREATE INDEX sort_poster ON sort_entries (NAME)"},
       kDiffers + "index sort_poster on sort_entries differs from the one this build makes\n" +
           kDiffers + "table sort_ban differs from the one this build makes\n"},
  };
  for (const Case& c : cases) {
    // Two cases have the same label and differ only in their engine, so the engine is added to
    // tell their failures apart.
    SCOPED_TRACE(std::string(c.label) + (c.engine == db::Dialect::kPostgres ? " (server)" : ""));
    TestDatabase board(c.engine);
    // The entries go in before the changes: with the eraser trigger already there, the sample's
    // own rows would be deleted as they were inserted.
    testing::PlaceSampleBoard(board);
    for (const std::string& change : c.changes) board.Run(change);
    EXPECT_EQ(Found(Check(board)), c.found);
  }
}

// A board of an earlier schema version (a backup an earlier build made,
// checked before anything converts it) is compared with a fresh board of
// its own version, and has nothing that is not the board's. (From the
// layout whose rows have a table of their own, which the check reads, to
// the last one made without a version kept.)
TEST(BoardCheckTest, AnEarlierBoardIsComparedWithAFreshBoardOfItsVersion) {
  for (const db::Dialect engine : {db::Dialect::kSqlite, db::Dialect::kPostgres}) {
    // The last layout is included, and a layout added to the range later is tested without a
    // change here.
    for (std::int64_t layout = 3; layout <= store::kLastUnversionedLayout; ++layout) {
      SCOPED_TRACE("layout " + std::to_string(layout) +
                   (engine == db::Dialect::kPostgres ? " (server)" : ""));
      // Declared before the connection, so that the database outlives it when an iteration ends.
      vorel::testing::FreshDatabase fresh(engine);
      db::Connection board;
      board.Open(fresh.connect_string());
      // Lays out the tables of the earlier version by hand in the new database, in place of the
      // TestDatabase the other tests use.
      store::testing::MakeEarlierTables(board, layout);
      Progress quiet = Progress::Silent();
      const CheckReport report = CheckBoard(board, quiet);
      // Only problems of the kind "schema" fail the test; whatever else the check may say of such
      // a layout is not its subject.
      for (const Problem& p : report.problems) EXPECT_NE(p.kind, "schema") << p.text;
      board.Close();
      // Closing may only hand the connection back to the pool. Idle ones are ended too before the
      // database goes out of scope, as PostgreSQL by default refuses to drop a database that still
      // has sessions.
      db::ConnectionPool::Instance().CloseIdle();
    }
  }
}

// A key that sorts between an entry and its replies ("999999!" before
// "999999-0") is a fault of its own, and the replies still find their parent.
TEST(BoardCheckTest, KeySortingBetweenAnEntryAndItsRepliesHidesNoParent) {
  TestDatabase board;
  testing::PlaceSampleBoard(board);
  // In byte order "!" (0x21) comes before "-" (0x2D), so this row stands between 999999 and
  // 999999-0. A check that forgot 999999 on meeting it would call the replies parentless. Its
  // depth, reply count and EXPER are right for a lone root, which leaves the key as the one
  // problem.
  const std::int64_t odd = board.Place("x", "x@x", "999999!", 0, 0, 1);
  EXPECT_EQ(Found(Check(board)), "key|" + std::to_string(odd) + "|entry " + std::to_string(odd) +
                                     " (ORDER1 999999!): a thread's key is not six digits\n");
}

TEST(BoardCheckTest, StopsWhenAsked) {
  TestDatabase board;
  {
    // One transaction spares a commit per entry, and the block ends it before the check begins on
    // the same connection.
    store::Transaction placing(board.connection());
    // The keys run from 999999 down to 998900, and EXPER is 1100 for the poster's 1100 entries, so
    // the board itself has no fault.
    for (int i = 0; i < 1100; ++i) board.Place("a", "a@x", std::to_string(999999 - i), 0, 0, 1100);
    placing.Commit();
  }
  // Set before the check starts, so the result does not depend on timing. The request holds a
  // pointer to the flag, which must outlive the call.
  std::atomic<bool> stop{true};
  Progress quiet = Progress::Silent();
  EXPECT_THROW(CheckBoard(board.connection(), quiet, StopRequest(&stop)), Stopped);
  // Leaving by an exception must also end the read transaction, or later work on the caller's
  // connection would run inside it.
  EXPECT_FALSE(board.connection().InTransaction());
}

}  // namespace
}  // namespace vorel::operators
