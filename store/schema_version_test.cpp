#include "store/schema_version.h"

#include <gtest/gtest.h>

#include "db/connection_pool.h"
#include "db/database_error.h"
#include "store/schema_statements.h"
#include "store/statement_runs.h"
#include "store/table_schema.h"
#include "store/test_database.h"
#include "store/testing/earlier_boards.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// Both engines' files go N = 1, 2, ... without a gap, the same N on both,
// so a version number tells the same layout on either. A file may hold no
// statement (a change one engine does not need), but then says so.
TEST(SchemaFilesTest, AreNumberedFromOneWithoutAGapAlikeOnBothEngines) {
  ASSERT_EQ(kSqliteSchemaFiles.size(), kPostgresSchemaFiles.size());
  for (const auto files : {kSqliteSchemaFiles, kPostgresSchemaFiles}) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i].number, static_cast<std::int64_t>(i + 1)) << files[i].name;
      EXPECT_FALSE(SchemaStatements(files[i].text).empty() && files[i].text.find("--") != 0)
          << files[i].name;
    }
  }
  EXPECT_EQ(NewestSchemaVersion(db::Dialect::kSqlite),
            static_cast<std::int64_t>(kSqliteSchemaFiles.size()));
}

class SchemaVersionTest : public ::testing::TestWithParam<db::Dialect> {};

void KeepVersion(db::Connection& db, std::int64_t version) {
  const TableSchema& schema = SchemaFor(db.dialect());
  for (std::string_view statement : schema.clear_version) RunStatement(db, statement);
  RunStatement(db, std::string(schema.write_version) + std::to_string(version));
}

// Once a board is at the newest version nothing is looked for again: a
// trigger another tool dropped stays dropped (`vorel check` reports it).
TEST_P(SchemaVersionTest, ABoardAtTheNewestVersionIsLeftAsItIs) {
  testing::TestDatabase board(GetParam());
  const std::int64_t newest = NewestSchemaVersion(GetParam());
  EXPECT_EQ(SchemaVersion(board.connection()), newest);
  board.Run(GetParam() == db::Dialect::kPostgres ? "DROP TRIGGER sort_write_delete ON sort"
                                                 : "DROP TRIGGER sort_write_delete");
  {
    Transaction transaction(board.connection());
    UpdateSchema(board.connection());
    transaction.Commit();
  }
  EXPECT_EQ(board.Select(std::string(SchemaFor(GetParam()).count_write_triggers)), "2\n");
  EXPECT_EQ(SchemaVersion(board.connection()), newest);
}

TEST_P(SchemaVersionTest, ANewBoardOnTheServerNumbersItsEntriesWithTheRowsTablesSequence) {
  if (GetParam() != db::Dialect::kPostgres) GTEST_SKIP() << "the server's sequences";
  testing::TestDatabase board(GetParam());
  EXPECT_EQ(board.Select("SELECT split_part(pg_get_serial_sequence('sort_entries', 'id'), '.', 2)"),
            "sort_entries_id_seq\n");
}

TEST_P(SchemaVersionTest, ABoardOfANewerVersionIsRefusedUnchanged) {
  testing::TestDatabase board(GetParam());
  const std::int64_t newer = NewestSchemaVersion(GetParam()) + 1;
  {
    Transaction transaction(board.connection());
    KeepVersion(board.connection(), newer);
    transaction.Commit();
  }
  board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::string rows = board.Dump();
  {
    Transaction transaction(board.connection());
    try {
      UpdateSchema(board.connection());
      ADD_FAILURE() << "a newer board was taken";
    } catch (const db::DatabaseError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The board's tables are of schema version " + std::to_string(newer) +
                    ", newer than this build's " + std::to_string(newer - 1) +
                    "; it was left as it is.");
    }
  }
  EXPECT_EQ(SchemaVersion(board.connection()), newer);
  EXPECT_EQ(board.Dump(), rows);
}

// The files go in one transaction: one that fails leaves the board as the
// earlier build left it, to be converted once what stood in the way is gone.
TEST_P(SchemaVersionTest, AConversionThatFailsLeavesTheBoardAsItWas) {
  vorel::testing::FreshDatabase old(GetParam(), "old");
  db::Connection db;
  db.Open(old.connect_string());
  testing::MakeEarlierBoard(db, testing::EarlierBoards(GetParam())[0]);
  // (File 002 makes the version table afresh: a view of its name stops it.)
  RunStatement(db, "CREATE VIEW sort_version AS SELECT 1 AS ID");
  const std::string rows = testing::KindedRows(db, "SELECT * FROM sort ORDER BY ID");
  try {
    EnsureMessageTable(db);
    ADD_FAILURE() << "converted past the view";
  } catch (const db::DatabaseError& e) {
    EXPECT_TRUE(e.detail().starts_with("002_version_row_and_side_tables.sql: ")) << e.detail();
  }
  EXPECT_EQ(SchemaVersion(db), 0);
  EXPECT_FALSE(db.HasTable("sort_entries"));
  EXPECT_EQ(testing::KindedRows(db, "SELECT * FROM sort ORDER BY ID"), rows);
  RunStatement(db, "DROP VIEW sort_version");
  EnsureMessageTable(db);
  EXPECT_EQ(SchemaVersion(db), NewestSchemaVersion(GetParam()));
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
}

INSTANTIATE_TEST_SUITE_P(Engines, SchemaVersionTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
