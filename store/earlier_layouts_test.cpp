#include "store/earlier_layouts.h"

#include <gtest/gtest.h>

#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"
#include "store/message_table.h"
#include "store/schema_version.h"
#include "store/table_schema.h"
#include "store/table_version.h"
#include "store/test_database.h"
#include "store/testing/earlier_boards.h"

namespace vorel::store {
namespace {

std::string Read(db::Connection& db, std::string_view sql) {
  return testing::KindedRows(db, sql);
}

// What readers of a board see of it: the rows as `sort` gives them, in
// the listing's order, the ranking as the rows give it, and the side tables.
struct BoardView {
  std::string rows;
  std::string listing;
  std::string ranking;
  std::string origins;
  std::string bans;
  std::string hidden;

  static BoardView Of(db::Connection& db, bool side_tables) {
    BoardView view{Read(db, "SELECT * FROM sort ORDER BY ID"),
                   Read(db, "SELECT ID FROM sort ORDER BY ORDER1, ID"),
                   Read(db,
                        "SELECT EXPER, NAME, count(*) FROM sort GROUP BY EXPER, NAME "
                        "ORDER BY EXPER DESC, NAME"),
                   {}, {}, {}};
    if (side_tables) {
      view.origins = Read(db, "SELECT ID, ADDRESS, POSTED, PARENT FROM sort_origin ORDER BY ID");
      view.bans = Read(db, "SELECT * FROM sort_ban ORDER BY ID");
      view.hidden = Read(db, "SELECT * FROM sort_hidden ORDER BY ID");
    }
    return view;
  }
};

class EarlierLayoutsTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(EarlierLayoutsTest, AnUnversionedBoardIsTakenForTheLayoutItHas) {
  ASSERT_EQ(testing::EarlierBoards(GetParam()).size(), 3u);
  for (const SchemaFile& fixture : testing::EarlierBoards(GetParam())) {
    vorel::testing::FreshDatabase old(GetParam(), "old");
    db::Connection db;
    db.Open(old.connect_string());
    EXPECT_EQ(EarlierLayoutVersion(db), 0) << "no table yet";
    testing::MakeEarlierBoard(db, fixture);
    EXPECT_EQ(EarlierLayoutVersion(db), fixture.number) << fixture.name;
    EXPECT_EQ(SchemaVersion(db), 0) << fixture.name << ": keeps no version";
    db.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
  vorel::testing::FreshDatabase latest(GetParam(), "latest");
  db::Connection db;
  db.Open(latest.connect_string());
  testing::MakeEarlierTables(db, 4);
  EXPECT_EQ(EarlierLayoutVersion(db), 4) << "the last layout made without a version";
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

// A board an earlier build made keeps every row, value and kind as it
// was, its listing, ranking and side tables, and its numbering: the next
// new row takes the number after the highest ever given.
TEST_P(EarlierLayoutsTest, EachEarlierBoardIsConvertedWithNothingLost) {
  for (const SchemaFile& fixture : testing::EarlierBoards(GetParam())) {
    const std::string label(fixture.name);
    vorel::testing::FreshDatabase old(GetParam(), "old");
    db::Connection db;
    db.Open(old.connect_string());
    testing::MakeEarlierBoard(db, fixture);
    const bool side_tables = fixture.number >= 2;
    const BoardView before = BoardView::Of(db, side_tables);
    const std::optional<TableVersion> version_before =
        side_tables ? ReadTableVersion(db) : std::nullopt;

    EnsureMessageTable(db);

    EXPECT_EQ(SchemaVersion(db), NewestSchemaVersion(GetParam())) << label;
    const BoardView after = BoardView::Of(db, true);
    EXPECT_EQ(after.rows, before.rows) << label;
    EXPECT_EQ(after.listing, before.listing) << label;
    EXPECT_EQ(after.ranking, before.ranking) << label;
    EXPECT_EQ(Read(db, "SELECT EXPER, NAME, ENTRIES FROM sort_ranking ORDER BY EXPER DESC, NAME"),
              before.ranking)
        << label << ": the ranking's kept groups";
    EXPECT_EQ(Read(db, std::string(SchemaFor(GetParam()).count_ranking_faults)), "3:0|\n")
        << label << ": the ranking's groups as the rows give them";
    if (side_tables) {
      EXPECT_EQ(after.origins, before.origins) << label;
      EXPECT_EQ(after.bans, before.bans) << label;
      EXPECT_EQ(after.hidden, before.hidden) << label;
    } else {
      EXPECT_EQ(after.origins + after.bans + after.hidden, "") << label;
    }
    const std::optional<TableVersion> version = ReadTableVersion(db);
    ASSERT_TRUE(version) << label;
    EXPECT_EQ(version->entries, 4) << label;
    if (fixture.number == 3) {
      EXPECT_EQ(version, version_before) << label << ": left as it was";
    }

    {
      db::Recordset rs;
      rs.Open("INSERT INTO sort (NAME, ORDER1) VALUES ('eve', '999995')", db,
              db::CursorType::kStatic, db::LockType::kOptimistic);
    }
    EXPECT_EQ(Read(db, "SELECT ID FROM sort WHERE NAME = 'eve'"), "3:6|\n") << label;
    EXPECT_EQ(ReadTableVersion(db)->entries, 5) << label << ": the triggers count on";
    if (GetParam() == db::Dialect::kPostgres) {
      // Numbered by a sequence of the name a board made afresh has, so a
      // tool that names it finds it on either.
      EXPECT_EQ(Read(db, "SELECT split_part(pg_get_serial_sequence('sort_entries', 'id'), '.', 2)"),
                "2:sort_entries_id_seq|\n")
          << label;
    }
    db.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
}

// A table `sort` another tool made with other columns is no board: opening
// it fails and leaves it as it was.
TEST_P(EarlierLayoutsTest, AnotherToolsTableIsLeftAsItIs) {
  vorel::testing::FreshDatabase old(GetParam(), "old");
  db::Connection db;
  db.Open(old.connect_string());
  testing::RunFile(db, "CREATE TABLE sort (ID " +
                           std::string(vorel::testing::AutoNumberedKey(GetParam())) +
                           ", NAME TEXT)\n\nINSERT INTO sort (NAME) VALUES ('kept')");
  EXPECT_THROW(EnsureMessageTable(db), db::DatabaseError);
  EXPECT_FALSE(db.HasTable("sort_entries"));
  EXPECT_EQ(SchemaVersion(db), 0);
  EXPECT_EQ(Read(db, "SELECT * FROM sort"), "3:1|2:kept|\n") << "two columns, as made";
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

INSTANTIATE_TEST_SUITE_P(Engines, EarlierLayoutsTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
