#include "store/table_version.h"

#include <gtest/gtest.h>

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

  board.Run("UPDATE sort SET EXPER = 2 WHERE NAME = 'ann'");
  const TableVersion updated = ReadTableVersion(db).value();
  EXPECT_GT(updated.version, two.version);
  EXPECT_EQ(updated.entries, 2);

  board.Run("DELETE FROM sort");
  const TableVersion emptied = ReadTableVersion(db).value();
  EXPECT_GT(emptied.version, updated.version);
  EXPECT_EQ(emptied.entries, 0);
  EXPECT_EQ(CountEntries(db), 0);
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
