#include "store/table_version.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "host/db/recordset.h"
#include "store/message_table.h"
#include "store/test_database.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

void RunSql(db::Connection& db, std::string_view sql) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kStatic, db::LockType::kOptimistic);
}

constexpr char kForeignWriterFile[] = "VOREL_TEST_FOREIGN_WRITER_FILE";

// Runs this test program again as another process that adds one row to the
// board file `file` (the test below, which does nothing on its own); true
// when that process succeeded.
bool AddRowFromAnotherProcess(const std::string& file) {
  const std::string env = std::string(kForeignWriterFile) + "=" + file;
  char filter[] = "--gtest_filter=TableVersionForeignWriter.AddsOneRow";
  char program[] = "/proc/self/exe";
  char* argv[] = {program, filter, nullptr};
  char* envp[] = {const_cast<char*>(env.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program, nullptr, nullptr, argv, envp) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The other process of the test below: skipped unless started by it.
TEST(TableVersionForeignWriter, AddsOneRow) {
  const char* file = std::getenv(kForeignWriterFile);
  if (file == nullptr) GTEST_SKIP() << "runs only as another test's writer";
  db::Connection db;
  db.Open(std::string("Provider=SQLite; Data Source=") + file);
  RunSql(db, "INSERT INTO sort (NAME, ORDER1) VALUES ('foreign', '999990')");
}

// The version a page reads outside transactions is kept while nothing
// commits, and a commit by another process is seen at once.
TEST(TableVersionTest, CurrentVersionFollowsCommitsOfOtherProcesses) {
  testing::TestDatabase board;
  db::Connection& db = board.connection();
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  const auto mark = db.ReadCommitMark();
  ASSERT_TRUE(mark) << "the kept version would never be used";
  EXPECT_EQ(db.ReadCommitMark(), mark);
  const std::optional<TableVersion> one = CurrentTableVersion(db);
  ASSERT_TRUE(one);
  EXPECT_EQ(one, ReadTableVersion(db));
  EXPECT_EQ(CurrentTableVersion(db), one);
  EXPECT_EQ(one->entries, 1);

  ASSERT_TRUE(AddRowFromAnotherProcess(board.file().string()));
  EXPECT_NE(db.ReadCommitMark(), mark);
  const std::optional<TableVersion> two = CurrentTableVersion(db);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->entries, 2);
  EXPECT_GT(two->version, one->version);
  EXPECT_EQ(two, ReadTableVersion(db));

  board.Place("bob", "b@x", "999998", 0, 0, 1);
  EXPECT_EQ(CurrentTableVersion(db)->entries, 3);
}

TEST(TableVersionTest, EveryChangeMovesTheVersionAndKeepsTheCount) {
  testing::TestDatabase board;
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

// A version table made before reorders were counted is made afresh, with
// triggers that count them.
TEST(TableVersionTest, AnEarlierVersionTableIsMadeAfresh) {
  vorel::testing::TempFolder folder;
  db::Connection db;
  db.Open("Provider=SQLite; Data Source=" + (folder.path() / "earlier.db").string());
  RunSql(db, "CREATE TABLE sort (ID INTEGER PRIMARY KEY, NAME TEXT, ORDER1 TEXT)");
  RunSql(db, "INSERT INTO sort (NAME, ORDER1) VALUES ('one', '999999'), ('two', '999998')");
  RunSql(db,
         "CREATE TABLE sort_version (ID INTEGER PRIMARY KEY CHECK (ID = 1), STAMP INTEGER NOT "
         "NULL, VERSION INTEGER NOT NULL, ENTRIES INTEGER NOT NULL)");
  RunSql(db, "INSERT INTO sort_version VALUES (1, 5, 9, 2)");
  RunSql(db,
         "CREATE TRIGGER sort_version_delete AFTER DELETE ON sort BEGIN UPDATE sort_version SET "
         "VERSION = VERSION + 1, ENTRIES = ENTRIES - 1 WHERE ID = 1; END");
  EnsureMessageTable(db);
  const TableVersion fresh = ReadTableVersion(db).value();
  EXPECT_EQ(fresh.entries, 2);
  EXPECT_EQ(fresh.reorders, 0);
  RunSql(db, "DELETE FROM sort WHERE NAME = 'one'");
  const TableVersion after = ReadTableVersion(db).value();
  EXPECT_EQ(after.entries, 1);
  EXPECT_EQ(after.reorders, 1);
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

// A board made before the version row existed, or one whose triggers were
// dropped, gets the row with its rows counted when it is next opened.
TEST(TableVersionTest, AnOlderBoardGetsItsVersionRowWhenOpened) {
  vorel::testing::TempFolder folder;
  db::Connection db;
  db.Open("Provider=SQLite; Data Source=" + (folder.path() / "old.db").string());
  RunSql(db, "CREATE TABLE sort (ID INTEGER PRIMARY KEY, NAME TEXT)");
  RunSql(db, "INSERT INTO sort (NAME) VALUES ('one'), ('two'), ('three')");
  EXPECT_FALSE(db.HasTable("sort_version"));
  EnsureMessageTable(db);
  const TableVersion first = ReadTableVersion(db).value();
  EXPECT_EQ(first.entries, 3);

  RunSql(db, "DROP TRIGGER sort_version_delete");
  RunSql(db, "DELETE FROM sort WHERE NAME = 'one'");
  {
    Transaction transaction(db);
    EnsureVersionRow(db);
    transaction.Commit();
  }
  const TableVersion again = ReadTableVersion(db).value();
  EXPECT_EQ(again.entries, 2);
  RunSql(db, "DELETE FROM sort WHERE NAME = 'two'");
  EXPECT_EQ(ReadTableVersion(db).value().entries, 1);
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

}  // namespace
}  // namespace vorel::store
