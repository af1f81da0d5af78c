// The backup of a board on a server: a SQLite board file with the same
// entries and side rows, which `vorel restore` takes; a stop or a missing
// folder leaves the target as it was and no temporary file.
#include "operators/server_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "db/recordset.h"
#include "operators/board_export.h"
#include "operators/board_file.h"
#include "operators/database_restore.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"
#include "store/side_statements.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;
namespace fs = std::filesystem;

std::string Export(db::Connection& db) {
  std::ostringstream out;
  Progress quiet = Progress::Silent();
  ExportBoard(db, out, quiet);
  return out.str();
}

// The side tables' rows, one "a|b|c" line each.
std::string SideRows(db::Connection& db) {
  std::string out;
  for (const char* sql :
       {"SELECT ID, REASON, HIDDEN_AT FROM sort_hidden ORDER BY ID",
        "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban ORDER BY ID",
        "SELECT ID, ADDRESS, POSTED, PARENT FROM sort_origin ORDER BY ID"}) {
    db::Recordset rs;
    // Ordered by ID in the query, so rows compare equal whatever order an engine stores them in.
    rs.Open(sql, db, db::CursorType::kKeyset, db::LockType::kReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
      // The bar goes before each field but the first: values 1, spam and 5 give "1|spam|5", with
      // none trailing.
      for (int i = 0; i < rs.FieldCount(); ++i)
        out += (i ? "|" : "") + rs.Fields(i).value().ToText();
      out += '\n';
    }
    // The divider is written even for a table without rows, so a row that lands in the wrong table
    // changes the text. Three empty tables give three "--" lines.
    out += "--\n";
  }
  return out;
}

// The sample board on the server with a hidden entry, a ban and an origin.
void PlaceModeratedBoard(TestDatabase& board) {
  // The map goes from an entry's number, such as "999999-1", to its ID; at() throws on a number
  // the sample lacks, so a changed sample fails here and not in a later comparison.
  const auto ids = testing::PlaceSampleBoard(board);
  // The Chinese texts here and in the ban make the comparison of side rows cover characters
  // outside ASCII too.
  board.Run(store::kInsertHidden, {ids.at("999999-1"), "廣告", 1700000000});
  board.Run(store::kInsertBan, {"word", "垃圾", "理由", 1700000000, Value()});
  board.Run(store::kInsertOrigin, {ids.at("999999"), "192.0.2.1", 1700000000, Value(), Value()});
}

// A directory is iterated in no set order, so the names are sorted before they are compared.
// Everything in the folder is listed, which is how a leftover temporary file would show.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// (On the server alone: a file's backup and restore are the engine's own.)
class ServerBackupTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(ServerBackupTest, FileHoldsTheBoardWithItsSideRowsAndRestoresAsAnyBackup) {
  TestDatabase server(GetParam());
  PlaceModeratedBoard(server);
  vorel::testing::TempFolder folder;
  Progress quiet = Progress::Silent();
  const BackupReport report =
      BackupServerBoard(server.connection(), folder.path() / "backup.db", quiet);
  EXPECT_EQ(report.entries, 6);
  EXPECT_EQ(report.bytes, static_cast<std::int64_t>(fs::file_size(folder.path() / "backup.db")));
  // The exact list proves that the temporary file was renamed, not copied, and that nothing else
  // stayed beside the backup.
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"backup.db"}));
  {
    // The inner scope closes this connection before the restore below reads the same file.
    BoardFile file(folder.path() / "backup.db");
    EXPECT_EQ(Export(file.connection()), Export(server.connection()));
    EXPECT_EQ(SideRows(file.connection()), SideRows(server.connection()));
  }
  // The test never makes the folder "board", so the restore has to make it as well as the file.
  EXPECT_EQ(RestoreDatabase(folder.path() / "backup.db", folder.path() / "board" / "book.db").entries,
            6);
}

TEST_P(ServerBackupTest, StopOrAMissingFolderLeavesTheTargetAsItWas) {
  TestDatabase server(GetParam());
  {
    // One transaction around the loop spares a commit for each of the 1100 rows; their numbers run
    // from 999999 down to 998900.
    store::Transaction placing(server.connection());
    for (int i = 0; i < 1100; ++i) server.Place("a", "a@x", std::to_string(999999 - i), 0, 0, 1100);
    placing.Commit();
  }
  vorel::testing::TempFolder folder;
  // Plain text, not a database: the test can then tell by content that the old target was neither
  // replaced nor written to.
  folder.Put("backup.db", "the last backup");
  // Set before the backup begins, so the outcome does not depend on timing between threads.
  std::atomic<bool> stop{true};
  Progress quiet = Progress::Silent();
  EXPECT_THROW(BackupServerBoard(server.connection(), folder.path() / "backup.db", quiet,
                                 StopRequest(&stop)),
               Stopped);
  // The server's connection belongs to the caller and outlives the failed backup, so the
  // snapshot's transaction must have ended when Stopped was thrown.
  EXPECT_FALSE(server.connection().InTransaction());
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"backup.db"}));
  std::ifstream kept(folder.path() / "backup.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the last backup");
  // No stop is passed this time, so the missing folder alone causes the failure.
  EXPECT_THROW(BackupServerBoard(server.connection(), folder.path() / "no" / "backup.db", quiet),
               OperatorError);
  EXPECT_FALSE(fs::exists(folder.path() / "no"));
}

INSTANTIATE_TEST_SUITE_P(Server, ServerBackupTest, ::testing::Values(db::Dialect::kPostgres),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::operators
