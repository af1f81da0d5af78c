/*
 * Checks the board's tables on each engine of the test suite: their columns, defaults and indexes,
 * the values a new row takes, the order of thread keys, and that a refused first save leaves the
 * tables made. Each test works on a database of its own, of the engine given as its parameter.
 * Catalogue and rows are read back as text and mostly compared whole, so a change of the schema
 * has to be made in the expected strings here as well.
 */
#include "store/message_table.h"

#include <gtest/gtest.h>

#include <regex>

#include "db/recordset.h"
#include "store/save_entry.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

// Fields are joined by "|" and each row ends in a line feed: two rows of two fields give
// "a|b\nc|d\n", no rows an empty string.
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

class MessageTableTest : public ::testing::TestWithParam<db::Dialect> {};

// The board as each engine's catalogue tells it: the view `sort`'s
// columns; the rows' table's columns with type, default, (key or
// collation); then that table's indexes.
struct CatalogueView {
  const char* view_sql;
  const char* entries_sql;
  const char* entries;
  const char* indexes_sql;
  const char* indexes;
};

// Both engines' views are held to this one list. RAISED, which the rows' table has as well, is
// absent because the view must not show it.
constexpr const char* kThirteenColumns =
    "ID\nNAME\nMAIL\nTOPIC\nMESSAGE\nORDER1\nORDER2\nORDER3\nADDDATE\nLINE\nEXPER\nPRO\nICQ\n";

const CatalogueView kSqliteView{
    "SELECT name FROM pragma_table_info('sort')",
    "SELECT name, type, ifnull(dflt_value, ''), pk FROM pragma_table_info('sort_entries')",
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
    "ICQ|INTEGER||0\n"
    "RAISED|INTEGER|0|0\n",
    "SELECT i.name, group_concat(x.name || (CASE x.desc WHEN 1 THEN ' desc' ELSE '' "
    "END), ',') FROM pragma_index_list('sort_entries') i, pragma_index_xinfo(i.name) x "
    "WHERE x.key = 1 GROUP BY i.name ORDER BY i.name",
    "sort_order1|ORDER1\n"
    "sort_poster|NAME,MAIL,ORDER1\n"
    "sort_uneven|NAME,MAIL\n"};

// PostgreSQL folds unquoted names to lower case, hence upper() to match kThirteenColumns. The
// fourth field is the collation if one is named, otherwise whether the column is an identity: a
// text column left at the database's default collation would read NO instead of C. Index
// definitions are cut at the first parenthesis, which keeps the schema's name out of the
// comparison.
const CatalogueView kPostgresView{
    "SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = "
    "current_schema() AND table_name = 'sort' ORDER BY ordinal_position",
    "SELECT column_name, data_type, coalesce(column_default, ''), "
    "coalesce(collation_name, is_identity) FROM information_schema.columns "
    "WHERE table_schema = current_schema() AND table_name = 'sort_entries' "
    "ORDER BY ordinal_position",
    "id|bigint||YES\n"
    "name|text||C\n"
    "mail|text||C\n"
    "topic|text||C\n"
    "message|text||C\n"
    "order1|text||C\n"
    "order2|bigint|0|NO\n"
    "order3|bigint|0|NO\n"
    "adddate|text|to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS'::text)|C\n"
    "line|text||C\n"
    "exper|bigint||NO\n"
    "pro|text||C\n"
    "icq|bigint||NO\n"
    "raised|bigint|0|NO\n",
    "SELECT indexname, substr(indexdef, strpos(indexdef, '(')) FROM pg_indexes "
    "WHERE schemaname = current_schema() AND tablename = 'sort_entries' ORDER BY indexname",
    "sort_order1|(order1 NULLS FIRST, id)\n"
    "sort_pkey|(id)\n"
    "sort_poster|(name, mail, order1 NULLS FIRST, id)\n"
    "sort_uneven|(name, mail) WHERE (exper IS NULL)\n"};

// Any dialect but PostgreSQL is held to the SQLite texts, so a further engine needs a
// CatalogueView and a branch here.
TEST_P(MessageTableTest, HasTheThirteenColumnsInOrder) {
  testing::TestDatabase board(GetParam());
  const CatalogueView& view = GetParam() == db::Dialect::kPostgres ? kPostgresView : kSqliteView;
  EXPECT_EQ(Column(board.connection(), view.view_sql), kThirteenColumns);
  EXPECT_EQ(Column(board.connection(), view.entries_sql), view.entries);
  EXPECT_EQ(Column(board.connection(), view.indexes_sql), view.indexes);
}

TEST_P(MessageTableTest, ANewRowTakesTheTablesValues) {
  testing::TestDatabase board(GetParam());
  board.Run("INSERT INTO sort (NAME, ORDER1) VALUES ('ann', '999999')");
  board.Run("INSERT INTO sort (NAME, ORDER1) VALUES ('bob', '999998')");
  EXPECT_EQ(board.Lines("ID, NAME, ORDER2, ORDER3, coalesce(CAST(ICQ AS TEXT), 'null')", "ID"),
            "1|ann|0|0|null\n2|bob|0|0|null\n");
  const std::string adddate = board.Lines("ADDDATE", "ID");
  // The time depends on the clock, so only its form is checked; regex_match must cover the whole
  // text, and so both rows.
  EXPECT_TRUE(std::regex_match(
      adddate,
      std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n)")))
      << adddate;
}

// Keys compare as text, not as numbers: "999999-10" comes before "999999-2" since "1" is less than
// "2", and a key comes before its own extensions.
TEST_P(MessageTableTest, ThreadOrderIsTheKeysCharacterOrder) {
  testing::TestDatabase board(GetParam());
  for (const char* key : {"999999-2", "999999-10", "999999-1", "999998", "999999", "999999-0-0",
                          "999999-0", "999999-11", "999998-0"}) {
    board.Place("ann", "a@x", key, 0, 0, 1);
  }
  EXPECT_EQ(board.Lines("ORDER1"),
            "999998\n999998-0\n999999\n999999-0\n999999-0-0\n999999-1\n999999-10\n999999-11\n"
            "999999-2\n");
}

// The first save on a fresh board makes the table; a save refused after
// that (an ICQ number that is none) must not take the table with it.
TEST_P(MessageTableTest, ARefusedFirstSaveLeavesTheTableMade) {
  vorel::testing::FreshDatabase fresh(GetParam(), "new");
  const std::string& connect = fresh.connect_string();
  PostedEntry entry;
  entry.name = "ann";
  entry.icq = "abc";
  EXPECT_EQ(SaveEntry(connect, entry).refusal, SaveRefusal::kIcqNotANumber);

  // A second connection sees only what was committed, so the tables found here outlived the
  // refused save.
  db::Connection db;
  db.Open(connect);
  EXPECT_TRUE(db.HasTable("sort"));
  EXPECT_TRUE(db.HasTable("sort_version"));
  EnsureMessageTable(db);
  EXPECT_EQ(Column(db, "SELECT count(*) FROM sort"), "0\n");
  db.Close();
  // Idle connections are dropped while `fresh` still stands; it is destroyed at the end of the
  // test.
  db::ConnectionPool::Instance().CloseIdle();
}

INSTANTIATE_TEST_SUITE_P(Engines, MessageTableTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
