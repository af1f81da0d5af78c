// The restore into a board on a server: a backup goes into an empty board
// as it was, the file itself untouched; a missing file, a file with
// problems or that is no database, a board with entries and a stop each
// leave the server's board as it was.
#include "operators/server_restore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "db/database_error.h"
#include "operators/board_export.h"
#include "operators/database_backup.h"
#include "operators/database_restore.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"
#include "store/side_statements.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;
namespace fs = std::filesystem;

std::string Export(TestDatabase& board) {
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  ExportBoard(board.connection(), out, quiet);
  return out.str();
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A backup of the sample board with a hidden entry and a ban, made in
// `folder` from a board file; `source` gets the board.
fs::path SampleBackup(const vorel::testing::TempFolder& folder, TestDatabase& source) {
  const auto ids = testing::PlaceSampleBoard(source);
  source.Run(store::kInsertHidden, {ids.at("999998"), "spam", 1700000000});
  source.Run(store::kInsertBan, {"address", "192.0.2.0/24", "", 1700000000, Value()});
  Progress quiet = Progress::Silent();
  BackupDatabase(source.connection(), folder.path() / "backup.db", quiet);
  return folder.path() / "backup.db";
}

CopyReport Restore(const fs::path& file, TestDatabase& server, StopRequest stop = {}) {
  Progress quiet = Progress::Silent();
  return RestoreIntoServer(file, server.connection(), quiet, stop);
}

// (On the server alone: a file's backup and restore are the engine's own.)
class ServerRestoreTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(ServerRestoreTest, BackupGoesIntoAnEmptyBoardAsItWas) {
  vorel::testing::TempFolder folder;
  TestDatabase source;
  const fs::path backup = SampleBackup(folder, source);
  const std::string bytes = Bytes(backup);
  TestDatabase server(GetParam());

  const CopyReport report = Restore(backup, server);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.entries, 6);
  EXPECT_EQ(report.hidden, 1);
  EXPECT_EQ(report.bans, 1);
  EXPECT_EQ(Export(server), Export(source));
  EXPECT_EQ(server.Select("SELECT ID, REASON FROM sort_hidden"),
            source.Select("SELECT ID, REASON FROM sort_hidden"));
  EXPECT_EQ(server.Select("SELECT ID, KIND, VALUE FROM sort_ban"), "1|address|192.0.2.0/24\n");
  EXPECT_EQ(Bytes(backup), bytes) << "the operator's file is only read";
  EXPECT_FALSE(fs::exists(backup.string() + "-wal"));
}

TEST_P(ServerRestoreTest, RefusalsAndAStopLeaveTheServerBoardAsItWas) {
  vorel::testing::TempFolder folder;
  TestDatabase source;
  const fs::path backup = SampleBackup(folder, source);
  folder.Put("not-a-database", "hello");
  TestDatabase bad_board;
  bad_board.Place("a", "a@x", "999999-0", 1, 0, 1);  // a reply without its parent
  bad_board.connection().Close();
  db::ConnectionPool::Instance().CloseIdle();

  TestDatabase server(GetParam());
  const std::string empty = server.Dump();
  EXPECT_THROW(Restore(folder.path() / "missing.db", server), OperatorError);
  EXPECT_THROW(Restore(folder.path() / "not-a-database", server), db::DatabaseError);
  try {
    Restore(bad_board.file(), server);
    ADD_FAILURE() << "restored a file with problems";
  } catch (const RestoreRefused& e) {
    ASSERT_EQ(e.report().problems.size(), 1u);
    EXPECT_EQ(e.report().problems[0].kind, "key");
  }
  std::atomic<bool> stop{true};
  EXPECT_THROW(Restore(backup, server, StopRequest(&stop)), Stopped);
  EXPECT_EQ(server.Dump(), empty);
  EXPECT_FALSE(server.connection().InTransaction());

  server.Place("other", "o@x", "999999", 0, 0, 1);
  const std::string used = server.Dump();
  try {
    Restore(backup, server);
    ADD_FAILURE() << "restored into a board with entries";
  } catch (const OperatorError& e) {
    EXPECT_STREQ(e.what(),
                 "the server's board already has 1 entries; restore into an empty database");
  }
  EXPECT_EQ(server.Dump(), used);
}

// A file carrying another tool's trigger is refused; told to keep such
// objects, its rows go in and the trigger stays behind, named.
TEST_P(ServerRestoreTest, AForeignTriggerIsRefusedOrLeftBehind) {
  vorel::testing::TempFolder folder;
  TestDatabase source;
  testing::PlaceSampleBoard(source);
  source.Run(
      "CREATE TRIGGER sort_eraser AFTER INSERT ON sort_entries BEGIN DELETE FROM sort_entries "
      "WHERE ID = NEW.ID; END");
  source.connection().Close();
  db::ConnectionPool::Instance().CloseIdle();
  TestDatabase server(GetParam());
  const std::string empty = server.Dump();
  EXPECT_THROW(Restore(source.file(), server), RestoreRefused);
  EXPECT_EQ(server.Dump(), empty);

  Progress quiet = Progress::Silent();
  std::vector<Problem> left_behind;
  const CopyReport report = RestoreIntoServer(source.file(), server.connection(), quiet, {},
                                              {.keep_foreign_schema = true}, &left_behind);
  EXPECT_TRUE(report.ok());
  EXPECT_EQ(report.target_entries, 6);
  ASSERT_EQ(left_behind.size(), 1u);
  EXPECT_EQ(left_behind[0].text, "the trigger sort_eraser on sort_entries is not the board's");
  EXPECT_EQ(server.Select("SELECT count(*) FROM pg_trigger WHERE tgname = 'sort_eraser'"), "0\n");
}

INSTANTIATE_TEST_SUITE_P(Server, ServerRestoreTest, ::testing::Values(db::Dialect::kPostgres),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::operators
