// The backup: a whole copy that checks clean, or, when stopped or failing,
// no copy and the old target untouched.
#include "operators/database_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "operators/board_check.h"
#include "operators/operator_error.h"
#include "operators/testing/sample_board.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;
namespace fs = std::filesystem;

// Sorted because a directory is listed in no set order, so that tests can compare with an exact
// list.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Compares the copy with its source in three ways: the counts of the report, the board check, and
// the rows themselves. One page per step makes the backup take as many steps as it can.
TEST(DatabaseBackupTest, CopyHoldsTheBoardAndChecksClean) {
  TestDatabase board;
  testing::PlaceSampleBoard(board);
  vorel::testing::TempFolder out;
  Progress quiet = Progress::Silent();
  const BackupReport report =
      BackupDatabase(board.connection(), out.path() / "copy.db", quiet, {}, 1);
  EXPECT_EQ(report.entries, 6);
  EXPECT_EQ(report.bytes, static_cast<std::int64_t>(fs::file_size(out.path() / "copy.db")));
  // The whole listing is compared, so a temporary file left behind would fail the test. It is
  // taken before the copy is opened, since the engine may put files of its own beside an open
  // database.
  EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"copy.db"});

  db::Connection copy;
  copy.Open("Provider=SQLite; Data Source=" + (out.path() / "copy.db").string());
  const CheckReport check = CheckBoard(copy, quiet);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.entries, 6);
  db::Recordset rs;
  rs.Open("SELECT ID, ORDER1, NAME FROM sort ORDER BY ORDER1", copy, db::CursorType::kKeyset,
          db::LockType::kReadOnly);
  std::string copied;
  for (; !rs.Eof(); rs.MoveNext()) {
    // Builds one line per row, such as "ID|ORDER1|NAME", in the form and order in which Lines
    // gives those of the source board.
    copied += rs.Fields(0).value().ToText() + "|" + rs.Fields(1).value().ToText() + "|" +
              rs.Fields(2).value().ToText() + "\n";
  }
  EXPECT_EQ(copied, board.Lines("ID, ORDER1, NAME"));
}

// The flag is set before the backup begins, so it stops at the first check, when the temporary
// file has its object but no page has been copied. The listing and the old text then show that the
// target was left alone.
TEST(DatabaseBackupTest, StoppedBackupLeavesTheOldCopyAndNoTemporaryFile) {
  TestDatabase board;
  testing::PlaceSampleBoard(board);
  vorel::testing::TempFolder out;
  out.Put("copy.db", "the old copy");
  std::atomic<bool> stop{true};
  Progress quiet = Progress::Silent();
  EXPECT_THROW(
      BackupDatabase(board.connection(), out.path() / "copy.db", quiet, StopRequest(&stop), 1),
      Stopped);
  EXPECT_EQ(FilesIn(out.path()), std::vector<std::string>{"copy.db"});
  std::ifstream in(out.path() / "copy.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old copy");
}

// The parent folder of the target was not made beforehand, and the failure has to arrive as an
// OperatorError.
TEST(DatabaseBackupTest, FolderThatIsNotThereIsRefused) {
  TestDatabase board;
  vorel::testing::TempFolder out;
  Progress quiet = Progress::Silent();
  EXPECT_THROW(BackupDatabase(board.connection(), out.path() / "gone" / "copy.db", quiet),
               OperatorError);
}

}  // namespace
}  // namespace vorel::operators
