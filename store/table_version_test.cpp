#include "store/table_version.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "db/database_error.h"
#include "db/recordset.h"
#include "db/testing/other_process.h"
#include "store/message_table.h"
#include "store/table_schema.h"
#include "store/test_database.h"
#include "store/testing/earlier_boards.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

void RunSql(db::Connection& db, std::string_view sql) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kStatic, db::LockType::kOptimistic);
}

// The ranking's groups as kept: NAME|ENTRIES, by NAME descending.
std::string Ranking(db::Connection& db) {
  db::Recordset rs;
  rs.Open("SELECT NAME, ENTRIES FROM sort_ranking ORDER BY NAME DESC", db, db::CursorType::kKeyset,
          db::LockType::kReadOnly);
  std::string out;
  for (; !rs.Eof(); rs.MoveNext()) {
    out += rs.Fields(0).value().ToText() + "|" + rs.Fields(1).value().ToText() + "\n";
  }
  return out;
}

class EngineTableVersionTest : public ::testing::TestWithParam<db::Dialect> {};

// The version a page reads outside transactions is the one last committed,
// also by another process.
TEST_P(EngineTableVersionTest, AVersionReadFollowsCommitsOfOtherProcesses) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::optional<TableVersion> one = ReadTableVersion(db);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->entries, 1);
  EXPECT_EQ(ReadTableVersion(db), one);

  ASSERT_TRUE(vorel::testing::RunInOtherProcess(
      board.engine(), board.target(),
      {"INSERT INTO sort (NAME, ORDER1) VALUES ('other', '999990')"}));
  const std::optional<TableVersion> two = ReadTableVersion(db);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->stamp, one->stamp);
  EXPECT_EQ(two->entries, 2);
  EXPECT_GT(two->version, one->version);

  board.Place("bob", "b@x", "999998", 0, 0, 1);
  EXPECT_EQ(ReadTableVersion(db)->entries, 3);
}

// A read for a request serves the requests this thread took in before the
// read began, and no later one: a request that arrived after another
// process's commit sees it, whatever was read for the requests before.
TEST_P(EngineTableVersionTest, AReadForARequestServesOnlyRequestsThatArrivedBeforeIt) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  const auto commit_elsewhere = [&] {
    ASSERT_TRUE(vorel::testing::RunInOtherProcess(
        board.engine(), board.target(),
        {"INSERT INTO sort (NAME, ORDER1) VALUES ('other', '999990')"}));
  };
  const auto entries_for = [&](ReadReuse reuse) {
    return ReadTableVersionForRequest(db, reuse).value().entries;
  };
  // Requests 1 and 2 taken in, then 1 answered.
  EXPECT_EQ(entries_for({.answering = 1, .arrived_last = 2}), 1);
  commit_elsewhere();
  // Arrived before the first one's read began: that read serves it.
  EXPECT_EQ(entries_for({.answering = 2, .arrived_last = 2}), 1);
  // Arrived after the commit.
  EXPECT_EQ(entries_for({.answering = 3, .arrived_last = 3}), 2);
  commit_elsewhere();
  // No request answered: read afresh.
  EXPECT_EQ(entries_for({.answering = 0, .arrived_last = 3}), 3);
  EXPECT_EQ(entries_for({.answering = 4, .arrived_last = 4}), 3);
}

TEST_P(EngineTableVersionTest, EveryChangeMovesTheVersionAndKeepsTheCount) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const TableVersion empty = ReadTableVersion(db).value();
  EXPECT_EQ(empty.entries, 0);

  board.Place("ann", "a@x", "999999", 0, 0, 1);
  board.Place("bob", "b@x", "999998", 0, 0, 1);
  const TableVersion two = ReadTableVersion(db).value();
  EXPECT_EQ(two.stamp, empty.stamp);
  EXPECT_GT(two.version, empty.version);
  EXPECT_EQ(two.entries, 2);

  EXPECT_EQ(two.reorders, empty.reorders);  // new rows are no reorder

  board.Run("UPDATE sort SET EXPER = 2 WHERE NAME = 'ann'");
  const TableVersion updated = ReadTableVersion(db).value();
  EXPECT_GT(updated.version, two.version);
  EXPECT_EQ(updated.entries, 2);
  EXPECT_EQ(updated.reorders, two.reorders);

  board.Run("UPDATE sort SET ORDER1 = '999997' WHERE NAME = 'bob'");
  const TableVersion moved = ReadTableVersion(db).value();
  EXPECT_GT(moved.reorders, updated.reorders);

  board.Run("DELETE FROM sort");
  const TableVersion emptied = ReadTableVersion(db).value();
  EXPECT_GT(emptied.version, moved.version);
  EXPECT_GT(emptied.reorders, moved.reorders);
  EXPECT_EQ(emptied.entries, 0);
  EXPECT_EQ(CountEntries(db), 0);
}

// Another tool's own connection to the board file, through the sqlite3
// library alone, with its triggers' recursion set as that tool sets it.
class OtherWriter {
 public:
  OtherWriter(const std::string& file, bool recursive_triggers) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);
    Exec(recursive_triggers ? "PRAGMA recursive_triggers = ON" : "PRAGMA recursive_triggers = OFF");
  }
  ~OtherWriter() { sqlite3_close(db_); }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;

  // The engine's answer: SQLITE_OK, or why the statement was refused.
  int Exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

  // The first value the statement gives ("NULL" for a null, "none" for no
  // row), or "error: " and the engine's message.
  std::string One(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      out = std::string("error: ") + sqlite3_errmsg(db_);
    } else if (const int rc = sqlite3_step(statement); rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      out = text ? reinterpret_cast<const char*>(text) : "NULL";
    } else {
      out = rc == SQLITE_DONE ? "none" : std::string("error: ") + sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Whatever another tool does to the table, and whether or not its
// connection fires delete triggers for the rows a REPLACE drops, the
// version row counts the entries the table holds, and a change that can
// move an entry in the listing other than a new row counts as a reorder.
// The same on the database server, whatever the other tool's
// session_replication_role (with "replica", as a restore or a replica's
// apply runs, triggers not made to fire always stay silent).
TEST_P(EngineTableVersionTest, ChangesByAnotherToolKeepTheCountRight) {
  constexpr int kEntries = 30;
  const std::string kRow = "'other', 'o@x', 'topic', 'message', 'ASP', 1, 'novice'";
  const std::string kColumns = "NAME, MAIL, TOPIC, MESSAGE, LINE, EXPER, PRO";
  struct Case {
    const char* label;
    std::vector<std::string> statements;  // run in turn; each may be refused
    int entries;                          // rows of `sort` afterwards
    bool reorders;                        // whether the listing may have moved
  };
  // The posters' counts, the view's other table, alike on both engines.
  const std::vector<Case> poster_cases = {
      {"delete of a poster's count", {"DELETE FROM sort_posters"}, kEntries, false},
      {"a poster's count set", {"UPDATE sort_posters SET RAISES = 7"}, kEntries, false},
      {"a poster's count renamed", {"UPDATE sort_posters SET NAME = 'bob'"}, kEntries, false},
      {"a count for a poster of no rows",
       {"INSERT INTO sort_posters (NAME, MAIL, RAISES) VALUES ('none', 'n@x', 4)"},
       kEntries,
       false},
  };
  std::vector<Case> sqlite_cases = {
      {"insert or replace of an existing entry",
       {"INSERT OR REPLACE INTO sort (ID, ORDER1, " + kColumns + ") VALUES (5, '999999-9', " +
        kRow + ")"},
       kEntries,
       true},
      {"replace of an existing entry, twice in one statement",
       {"REPLACE INTO sort (ID, ORDER1, " + kColumns + ") VALUES (7, '1', " + kRow +
        "), (8, '2', " + kRow + ")"},
       kEntries,
       true},
      {"insert or replace of a new entry",
       {"INSERT OR REPLACE INTO sort (ID, ORDER1, " + kColumns + ") VALUES (99, '000001', " + kRow +
        ")"},
       kEntries + 1,
       false},
      {"update or replace of an ID onto an existing one",
       {"UPDATE OR REPLACE sort SET ID = 3 WHERE ID = 4"},
       kEntries - 1,
       true},
      {"insert or ignore of an existing entry, then a new one",
       {"INSERT OR IGNORE INTO sort (ID, ORDER1, " + kColumns + ") VALUES (5, '1', " + kRow + ")",
        "INSERT INTO sort (ORDER1, " + kColumns + ") VALUES ('000001', " + kRow + ")"},
       kEntries + 1,
       false},
      {"a refused insert of an existing ID, then an update of that entry",
       {"INSERT INTO sort (ID, ORDER1, " + kColumns + ") VALUES (5, '1', " + kRow + ")",
        "UPDATE sort SET EXPER = 7 WHERE ID = 5"},
       kEntries,
       false},
      {"update of other columns",
       {"UPDATE sort SET EXPER = EXPER + 1, NAME = 'x'"},
       kEntries,
       false},
      {"update of ORDER1", {"UPDATE sort SET ORDER1 = '000000' WHERE ID = 9"}, kEntries, true},
      {"delete", {"DELETE FROM sort WHERE ID IN (2, 12, 22)"}, kEntries - 3, true},
  };
  // (The server takes no upsert, merge or truncate through a view: a tool
  // sends those to the rows' table.)
  std::vector<Case> postgres_cases = {
      {"insert of an existing entry that updates it on conflict",
       {"INSERT INTO sort_entries (ID, ORDER1, " + kColumns + ") VALUES (5, '999999-9', " + kRow +
        ") ON CONFLICT (ID) DO UPDATE SET ORDER1 = EXCLUDED.ORDER1"},
       kEntries,
       true},
      {"insert of an existing entry that does nothing on conflict, then a new one",
       {"INSERT INTO sort_entries (ID, ORDER1, " + kColumns + ") VALUES (5, '1', " + kRow +
            ") ON CONFLICT DO NOTHING",
        "INSERT INTO sort (ORDER1, " + kColumns + ") VALUES ('000001', " + kRow + ")"},
       kEntries + 1,
       false},
      {"a new entry with an ID of its own, then one the table numbers",
       {"INSERT INTO sort (ID, ORDER1, " + kColumns + ") VALUES (99, '000001', " + kRow + ")",
        "INSERT INTO sort (ORDER1, " + kColumns + ") VALUES ('000002', " + kRow + ")"},
       kEntries + 2,
       false},
      {"a refused update of an ID onto an existing one, then an update of that entry",
       {"UPDATE sort SET ID = 3 WHERE ID = 4", "UPDATE sort SET EXPER = 7 WHERE ID = 4"},
       kEntries,
       false},
      {"update of an ID", {"UPDATE sort SET ID = 1000 WHERE ID = 4"}, kEntries, true},
      {"merge of a known and a new entry",
       {"MERGE INTO sort_entries USING (VALUES (5, '1'), (500, '2')) AS v (id, key) ON "
        "sort_entries.ID = v.id "
        "WHEN MATCHED THEN UPDATE SET ORDER1 = v.key "
        "WHEN NOT MATCHED THEN INSERT (ORDER1, " +
        kColumns + ") VALUES (v.key, " + kRow + ")"},
       kEntries + 1,
       true},
      {"update of other columns",
       {"UPDATE sort SET EXPER = EXPER + 1, NAME = 'x'"},
       kEntries,
       false},
      {"update of ORDER1", {"UPDATE sort SET ORDER1 = '000000' WHERE ID = 9"}, kEntries, true},
      {"delete", {"DELETE FROM sort WHERE ID IN (2, 12, 22)"}, kEntries - 3, true},
      {"truncate, then a new entry",
       {"TRUNCATE sort_entries",
        "INSERT INTO sort (ORDER1, " + kColumns + ") VALUES ('1', " + kRow + ")"},
       1,
       true},
      {"truncate of the posters' counts", {"TRUNCATE sort_posters"}, kEntries, false},
  };
  for (std::vector<Case>* cases : {&sqlite_cases, &postgres_cases}) {
    cases->insert(cases->end(), poster_cases.begin(), poster_cases.end());
  }
  const bool on_server = GetParam() == db::Dialect::kPostgres;
  const std::regex kView("\\bsort\\b(?!_)");
  for (const Case& c : on_server ? postgres_cases : sqlite_cases) {
    for (const bool recursive : {false, true}) {
      const std::string label =
          std::string(c.label) + (recursive ? (on_server ? ", replica" : ", recursive") : "");
      testing::TestDatabase board(GetParam());
      for (int i = 0; i < kEntries; ++i) {
        board.Place("ann", "a@x", std::to_string(999999 - i), 0, 0, 1);
      }
      // (ann's rows have been raised twice since they were written.)
      board.Run("INSERT INTO sort_posters (NAME, MAIL, RAISES) VALUES ('ann', 'a@x', 2)");
      const TableVersion before = ReadTableVersion(board.connection()).value();
      if (on_server) {
        std::vector<std::string> statements = {recursive ? "SET session_replication_role = replica"
                                                         : "SELECT 1"};
        // (In the replica role the view's triggers do not fire: such a
        // writer writes the rows' table.)
        for (const std::string& statement : c.statements) {
          statements.push_back(recursive ? std::regex_replace(statement, kView, "sort_entries")
                                         : statement);
        }
        vorel::testing::RunInOtherProcess(board.engine(), board.target(), statements, false);
      } else {
        OtherWriter other(board.target(), recursive);
        for (const std::string& statement : c.statements) other.Exec(statement);
      }
      const TableVersion after = ReadTableVersion(board.connection()).value();
      EXPECT_EQ(CountEntries(board.connection()), c.entries) << label;
      EXPECT_EQ(after.entries, c.entries) << label;
      EXPECT_GT(after.version, before.version) << label;
      EXPECT_EQ(after.reorders > before.reorders, c.reorders) << label;
      EXPECT_EQ(board.Select(std::string(SchemaFor(GetParam()).count_ranking_faults)), "0\n")
          << label << ": the ranking's groups follow the rows";
    }
  }
}

// What another tool gets when it handles `sort` as a table, and the
// statement that works instead where the view cannot do as a table does
// (docs/design/table-layout.md lists them). Each case runs on a board of
// two entries, IDs 1 and 2; its last statement's first value is compared.
TEST_P(EngineTableVersionTest, WhatAnotherToolGetsFromTheViewAndWhatWorksInstead) {
  const bool on_server = GetParam() == db::Dialect::kPostgres;
  const std::string kInsert = "INSERT INTO sort (NAME, MAIL, ORDER1) VALUES ('x', 'x@x', '999990')";
  const std::string kInsertNulls =
      "INSERT INTO sort (NAME, MAIL, ORDER1, ORDER2, ORDER3, ADDDATE) VALUES ('x', 'x@x', "
      "'999990', NULL, NULL, NULL)";
  const std::string kNullsRead =
      "SELECT ORDER2 || '|' || ORDER3 || '|' || CASE WHEN ADDDATE IS NULL THEN 'no date' ELSE "
      "'dated' END FROM sort WHERE NAME = 'x'";
  const std::string kInsertRow =
      "INSERT INTO sort_entries (NAME, MAIL, ORDER1, EXPER, RAISED) VALUES ('x', 'x@x', '999990', "
      "1, coalesce((SELECT RAISES FROM sort_posters WHERE NAME = 'x' AND MAIL = 'x@x'), 0)) "
      "RETURNING ID";
  struct Case {
    const char* label;
    std::vector<std::string> statements;
    std::string expected;  // the first value, or the start of "error: ..."
  };
  const std::vector<Case> sqlite_cases = {
      {"an insert through the view leaves last_insert_rowid() as it was",
       {kInsert, "SELECT last_insert_rowid()"},
       "0"},
      {"the new ID instead: the numbering of the rows' table",
       {kInsert, "SELECT seq FROM sqlite_sequence WHERE name = 'sort_entries'"},
       "3"},
      {"RETURNING through the view gives the values as given", {kInsert + " RETURNING ID"}, "NULL"},
      {"RETURNING from the rows' table", {kInsertRow}, "3"},
      {"the view has no rowid", {"SELECT rowid FROM sort WHERE ID = 1"}, "NULL"},
      {"ID is the rowid of the rows' table", {"SELECT rowid FROM sort_entries WHERE ID = 1"}, "1"},
      {"a delete by rowid through the view deletes nothing",
       {"DELETE FROM sort WHERE rowid = 1", "SELECT count(*) FROM sort"},
       "2"},
      {"a delete by ID", {"DELETE FROM sort WHERE ID = 1", "SELECT count(*) FROM sort"}, "1"},
      {"an upsert through the view",
       {"INSERT INTO sort (ID, NAME) VALUES (1, 'x') ON CONFLICT (ID) DO UPDATE SET NAME = 'x'"},
       "error: cannot UPSERT a view"},
      {"an upsert into the rows' table",
       {"INSERT INTO sort_entries (ID, NAME) VALUES (1, 'x') ON CONFLICT (ID) DO UPDATE SET NAME = "
        "excluded.NAME",
        "SELECT NAME FROM sort WHERE ID = 1"},
       "x"},
      {"the view's columns name no key",
       {"SELECT count(*) FROM pragma_table_info('sort') WHERE pk > 0"},
       "0"},
      {"the rows' table names its key",
       {"SELECT name FROM pragma_table_info('sort_entries') WHERE pk > 0"},
       "ID"},
      {"a null given for ORDER2, ORDER3 and ADDDATE takes the default", {kInsertNulls, kNullsRead},
       "0|0|dated"},
  };
  const std::vector<Case> postgres_cases = {
      {"a read through the view locks its rows", {"SELECT ID FROM sort WHERE ID = 1 FOR UPDATE"},
       "1"},
      {"RETURNING through the view gives the row as stored",
       {kInsert + " RETURNING ID || '|' || ORDER2"},
       "3|0"},
      {"RETURNING from the rows' table", {kInsertRow}, "3"},
      {"an upsert through the view",
       {"INSERT INTO sort (ID, NAME) VALUES (1, 'x') ON CONFLICT (ID) DO UPDATE SET NAME = 'x'"},
       "error: "},
      {"an upsert into the rows' table",
       {"INSERT INTO sort_entries (ID, NAME) VALUES (1, 'x') ON CONFLICT (ID) DO UPDATE SET NAME = "
        "EXCLUDED.NAME",
        "SELECT NAME FROM sort WHERE ID = 1"},
       "x"},
      {"a null given for ORDER2, ORDER3 and ADDDATE takes the default", {kInsertNulls, kNullsRead},
       "0|0|dated"},
  };
  for (const Case& c : on_server ? postgres_cases : sqlite_cases) {
    testing::TestDatabase board(GetParam());
    board.Place("ann", "a@x", "999999", 0, 0, 1);
    board.Place("bob", "b@x", "999998", 0, 0, 1);
    std::string last;
    if (on_server) {
      for (const std::string& statement : c.statements) {
        try {
          last = board.Select(statement);
          if (!last.empty()) last.pop_back();  // the line's end
        } catch (const db::DatabaseError& e) {
          last = "error: " + e.detail();
        }
      }
    } else {
      OtherWriter other(board.target(), false);
      for (const std::string& statement : c.statements) last = other.One(statement);
    }
    EXPECT_EQ(last.substr(0, c.expected.size()), c.expected) << c.label << ": " << last;
    EXPECT_EQ(board.Select(std::string(SchemaFor(GetParam()).count_ranking_faults)), "0\n")
        << c.label;
  }
  if (!on_server) return;
  // A copy of the view's rows is taken by a query; the table of the rows
  // copies as a table.
  testing::TestDatabase board(GetParam());
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  EXPECT_FALSE(vorel::testing::RunInOtherProcess(board.engine(), board.target(),
                                                 {"COPY sort TO STDOUT"}));
  EXPECT_TRUE(vorel::testing::RunInOtherProcess(board.engine(), board.target(),
                                                {"COPY (SELECT * FROM sort) TO STDOUT",
                                                 "COPY sort_entries TO STDOUT"}));
}

// On the server a statement of many rows moves the version row once, and
// each group of the ranking once: a bulk write in one transaction would
// otherwise update the same rows once a row, each update slower than the
// last. The counts stay those of the rows.
TEST(ServerTableVersionTest, AStatementOfManyRowsMovesTheVersionRowOnce) {
  testing::TestDatabase board(db::Dialect::kPostgres);
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  const TableVersion before = ReadTableVersion(board.connection()).value();
  // Updates of the ranking's two tables and of the version row so far in
  // this process (the server may not yet have filed the last ones).
  auto updates = [&board] {
    std::istringstream counts(board.Select(
        "SELECT n_tup_upd FROM pg_stat_xact_user_tables WHERE relname IN ('sort_version', "
        "'sort_ranking', 'sort_poster_groups') ORDER BY relname"));
    std::array<std::int64_t, 3> out{};
    for (std::int64_t& count : out) counts >> count;
    return out;
  };
  const struct Case {
    const char* label;
    std::string statement;
  } cases[] = {
      {"insert",
       "INSERT INTO sort_entries (NAME, MAIL, ORDER1, EXPER) SELECT 'p' || (i % 3), 'p@x', "
       "(100000 + i)::text, i % 2 FROM generate_series(1, 500) i"},
      {"update", "UPDATE sort_entries SET EXPER = EXPER + 1 WHERE NAME <> 'ann'"},
      {"delete", "DELETE FROM sort_entries WHERE NAME = 'p1'"},
  };
  for (const Case& c : cases) {
    Transaction transaction(board.connection());
    const auto earlier = updates();
    RunSql(board.connection(), c.statement);
    const auto now = updates();
    // At most once each group of the three posters' rows by EXPER (of 0 to 2).
    EXPECT_LE(now[0] - earlier[0], 9) << c.label << ": sort_poster_groups";
    EXPECT_LE(now[1] - earlier[1], 9) << c.label << ": sort_ranking";
    EXPECT_EQ(now[2] - earlier[2], 1) << c.label << ": sort_version";
    transaction.Commit();
    EXPECT_EQ(board.Select(std::string(SchemaFor(db::Dialect::kPostgres).count_ranking_faults)),
              "0\n")
        << c.label;
  }
  const TableVersion after = ReadTableVersion(board.connection()).value();
  EXPECT_EQ(after.entries, 1 + 500 - 167);
  EXPECT_EQ(after.version, before.version + 500 + 500 + 167);
}

// A version table made by an earlier build (before reorders were counted,
// or before a REPLACE's dropped row was) is made afresh, with triggers that
// count both.
TEST(TableVersionTest, AnEarlierVersionTableIsMadeAfresh) {
  const struct Layout {
    const char* label;
    const char* table;
    const char* row;
    const char* trigger;
  } layouts[] = {
      {"without reorders",
       "CREATE TABLE sort_version (ID INTEGER PRIMARY KEY CHECK (ID = 1), STAMP INTEGER NOT NULL, "
       "VERSION INTEGER NOT NULL, ENTRIES INTEGER NOT NULL)",
       "INSERT INTO sort_version VALUES (1, 5, 9, 2)",
       "CREATE TRIGGER sort_version_delete AFTER DELETE ON sort BEGIN UPDATE sort_version SET "
       "VERSION = VERSION + 1, ENTRIES = ENTRIES - 1 WHERE ID = 1; END"},
      {"without replacing",
       "CREATE TABLE sort_version (ID INTEGER PRIMARY KEY CHECK (ID = 1), STAMP INTEGER NOT NULL, "
       "VERSION INTEGER NOT NULL, ENTRIES INTEGER NOT NULL, REORDERS INTEGER NOT NULL DEFAULT 0)",
       "INSERT INTO sort_version VALUES (1, 5, 9, 2, 3)",
       "CREATE TRIGGER sort_version_insert AFTER INSERT ON sort BEGIN UPDATE sort_version SET "
       "VERSION = VERSION + 1, ENTRIES = ENTRIES + 1 WHERE ID = 1; END"},
  };
  for (const Layout& layout : layouts) {
    vorel::testing::TempFolder folder;
    db::Connection db;
    db.Open("Provider=SQLite; Data Source=" + (folder.path() / "earlier.db").string());
    testing::MakeEarlierTables(db, 1);
    RunSql(db, "INSERT INTO sort (NAME, ORDER1) VALUES ('one', '999999'), ('two', '999998')");
    RunSql(db, layout.table);
    RunSql(db, layout.row);
    RunSql(db, layout.trigger);
    EnsureMessageTable(db);
    const TableVersion fresh = ReadTableVersion(db).value();
    EXPECT_EQ(fresh.entries, 2) << layout.label;
    EXPECT_EQ(fresh.reorders, 0) << layout.label;
    RunSql(db, "DELETE FROM sort WHERE NAME = 'one'");
    RunSql(db, "REPLACE INTO sort (ID, NAME, ORDER1) VALUES (2, 'two again', '999997')");
    const TableVersion after = ReadTableVersion(db).value();
    EXPECT_EQ(after.entries, 1) << layout.label;
    EXPECT_EQ(after.reorders, 2) << layout.label;
    db.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
}

// A board made before the version row existed gets the row with its rows
// counted when it is next opened.
TEST_P(EngineTableVersionTest, AnOlderBoardGetsItsVersionRowWhenOpened) {
  vorel::testing::FreshDatabase old(GetParam(), "old");
  db::Connection db;
  db.Open(old.connect_string());
  testing::MakeEarlierTables(db, 1);
  RunSql(db, "INSERT INTO sort (NAME) VALUES ('one'), ('two'), ('three')");
  EXPECT_FALSE(db.HasTable("sort_version"));
  EnsureMessageTable(db);
  EXPECT_EQ(ReadTableVersion(db).value().entries, 3);
  EXPECT_EQ(Ranking(db), "two|1\nthree|1\none|1\n");
  RunSql(db, "DELETE FROM sort WHERE NAME = 'one'");
  EXPECT_EQ(ReadTableVersion(db).value().entries, 2);
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTableVersionTest,
                         ::testing::ValuesIn(vorel::testing::kEngines), vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
