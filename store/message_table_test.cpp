#include "store/message_table.h"

#include <gtest/gtest.h>

#include <regex>

#include "host/db/recordset.h"
#include "store/save_entry.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

std::string Column(db::Connection& db, std::string_view sql) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kKeyset, db::LockType::kReadOnly);
  std::string out;
  for (; !rs.Eof(); rs.MoveNext()) {
    for (int i = 0; i < rs.FieldCount(); ++i) out += (i ? "|" : "") + rs.Fields(i).value().ToText();
    out += '\n';
  }
  return out;
}

TEST(MessageTableTest, HasTheThirteenColumnsInOrder) {
  testing::TestDatabase board;
  EXPECT_EQ(Column(board.connection(),
                   "SELECT name, type, ifnull(dflt_value, ''), pk FROM pragma_table_info('sort')"),
            "ID|INTEGER||1\n"
            "NAME|TEXT||0\n"
            "MAIL|TEXT||0\n"
            "TOPIC|TEXT||0\n"
            "MESSAGE|TEXT||0\n"
            "ORDER1|TEXT||0\n"
            "ORDER2|INTEGER|0|0\n"
            "ORDER3|INTEGER|0|0\n"
            "ADDDATE|TEXT|datetime('now', 'localtime')|0\n"
            "LINE|TEXT||0\n"
            "EXPER|INTEGER||0\n"
            "PRO|TEXT||0\n"
            "ICQ|INTEGER||0\n");
  EXPECT_EQ(Column(board.connection(),
                   "SELECT i.name, group_concat(x.name || (CASE x.desc WHEN 1 THEN ' desc' ELSE '' "
                   "END), ',') FROM pragma_index_list('sort') i, pragma_index_xinfo(i.name) x "
                   "WHERE x.key = 1 GROUP BY i.name ORDER BY i.name"),
            "sort_exper_name|EXPER desc,NAME\n"
            "sort_order1|ORDER1\n"
            "sort_poster|NAME,MAIL,ORDER1\n");
}

TEST(MessageTableTest, ANewRowTakesTheTablesValues) {
  testing::TestDatabase board;
  board.Run("INSERT INTO sort (NAME, ORDER1) VALUES ('ann', '999999')");
  board.Run("INSERT INTO sort (NAME, ORDER1) VALUES ('bob', '999998')");
  EXPECT_EQ(board.Lines("ID, NAME, ORDER2, ORDER3, ifnull(ICQ, 'null')", "ID"),
            "1|ann|0|0|null\n2|bob|0|0|null\n");
  const std::string adddate = board.Lines("ADDDATE", "ID");
  EXPECT_TRUE(std::regex_match(
      adddate,
      std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n)")))
      << adddate;
}

TEST(MessageTableTest, ThreadOrderIsTheKeysCharacterOrder) {
  testing::TestDatabase board;
  for (const char* key : {"999999-2", "999999-10", "999999-1", "999998", "999999", "999999-0-0",
                          "999999-0", "999999-11", "999998-0"}) {
    board.Place("ann", "a@x", key, 0, 0, 1);
  }
  EXPECT_EQ(board.Lines("ORDER1"),
            "999998\n999998-0\n999999\n999999-0\n999999-0-0\n999999-1\n999999-10\n999999-11\n"
            "999999-2\n");
}

TEST(MessageTableTest, AnExistingTableIsLeftAsItIs) {
  vorel::testing::TempFolder folder;
  db::Connection db;
  db.Open("Provider=SQLite; Data Source=" + (folder.path() / "old.db").string());
  {
    db::Recordset rs;
    rs.Open("CREATE TABLE sort (ID INTEGER PRIMARY KEY, NAME TEXT)", db, db::CursorType::kStatic,
            db::LockType::kOptimistic);
  }
  {
    db::Recordset rs;
    rs.Open("INSERT INTO sort (NAME) VALUES ('kept')", db, db::CursorType::kStatic,
            db::LockType::kOptimistic);
  }
  EnsureMessageTable(db);
  EnsureMessageTable(db);
  EXPECT_EQ(Column(db, "SELECT name FROM pragma_table_info('sort')"), "ID\nNAME\n");
  EXPECT_EQ(Column(db, "SELECT ID, NAME FROM sort"), "1|kept\n");
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

// The first save on a fresh board makes the table; a save refused after
// that (an ICQ number that is none) must not take the table with it.
TEST(MessageTableTest, ARefusedFirstSaveLeavesTheTableMade) {
  vorel::testing::TempFolder folder;
  const std::string connect = "Provider=SQLite; Data Source=" + (folder.path() / "new.db").string();
  PostedEntry entry;
  entry.name = "ann";
  entry.icq = "abc";
  EXPECT_EQ(SaveEntry(connect, entry).refusal, SaveRefusal::kIcqNotANumber);

  db::Connection db;
  db.Open(connect);
  EXPECT_TRUE(db.HasTable("sort"));
  EXPECT_TRUE(db.HasTable("sort_version"));
  EnsureMessageTable(db);
  EXPECT_EQ(Column(db, "SELECT count(*) FROM sort"), "0\n");
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

}  // namespace
}  // namespace vorel::store
