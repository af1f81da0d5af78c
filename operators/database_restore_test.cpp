// The restore: a clean file replaces the database (and the old log beside
// it); a server's lock, a missing file, a file in use or with problems is
// refused, with the database as it was.
#include "operators/database_restore.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/data_folder_lock.h"
#include "db/database_error.h"
#include "operators/database_backup.h"
#include "operators/testing/sample_board.h"

namespace vorel::operators {
namespace {

using store::testing::TestDatabase;
namespace fs = std::filesystem;

// A backup of the sample board, made in `folder`.
fs::path SampleBackup(const vorel::testing::TempFolder& folder) {
  // The returned path lies in the caller's folder, so it stays good after `board` is gone.
  TestDatabase board;
  testing::PlaceSampleBoard(board);
  Progress quiet = Progress::Silent();
  BackupDatabase(board.connection(), folder.path() / "backup.db", quiet);
  return folder.path() / "backup.db";
}

TEST(DatabaseRestoreTest, CleanFileReplacesTheDatabase) {
  vorel::testing::TempFolder folder;
  const fs::path backup = SampleBackup(folder);
  TestDatabase board;
  board.Place("other", "o@x", "999999", 0, 0, 1);
  // Closing may leave the connection idle in the pool, so the pool is emptied too; nothing here
  // should still hold the file when another takes its name.
  board.connection().Close();
  db::ConnectionPool::Instance().CloseIdle();
  // SQLite finds a write-ahead log by its database's file name, so one left behind would be taken
  // for the restored file's own.
  std::ofstream(board.file().string() + "-wal") << "a stale log of the old database";

  EXPECT_EQ(RestoreDatabase(backup, board.file()).entries, 6);
  EXPECT_FALSE(fs::exists(board.file().string() + "-wal"));
  EXPECT_FALSE(fs::exists(board.file().string() + "-shm"));
  // The whole folder is listed, so a working copy the restore left beside the database would show
  // as a third name. The listing comes in no set order, hence the sort.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(board.file().parent_path())) {
    left.push_back(e.path().filename());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"book.db", "book.lock"}));
  board.connection().Open(board.connect_string());
  // The old board would give "1|999999"; count and smallest key together show that the content is
  // the backup's.
  EXPECT_EQ(board.Lines("count(*), min(ORDER1)", "1"), "6|999997\n");
}

TEST(DatabaseRestoreTest, RefusalsLeaveTheDatabaseAsItWas) {
  vorel::testing::TempFolder folder;
  const fs::path backup = SampleBackup(folder);
  folder.Put("not-a-database", "hello");
  TestDatabase bad_board;
  bad_board.Place("a", "a@x", "999999-0", 1, 0, 1);  // a reply without its parent
  bad_board.connection().Close();
  db::ConnectionPool::Instance().CloseIdle();

  TestDatabase board;
  board.Place("other", "o@x", "999999", 0, 0, 1);
  // One comparison at the end covers all five refusals below.
  const std::string before = board.Dump();
  {
    // The lock ends with this block, so the refusals after it can't come from a running server.
    const auto server = vorel::DataFolderLock::TryTake(board.file(), vorel::LockMode::kShared);
    ASSERT_TRUE(server.has_value());
    try {
      RestoreDatabase(backup, board.file());
      ADD_FAILURE() << "restored under a server";
    } catch (const OperatorError& e) {
      // With position 0, rfind looks at the start alone: this is a test for the prefix, and the
      // rest of the message is free to differ.
      EXPECT_EQ(std::string(e.what()).rfind("a server is running on " + board.file().string(), 0),
                0u)
          << e.what();
    }
  }
  EXPECT_THROW(RestoreDatabase(folder.path() / "missing.db", board.file()), OperatorError);
  EXPECT_THROW(RestoreDatabase(folder.path() / "not-a-database", board.file()), db::DatabaseError);
  try {
    RestoreDatabase(bad_board.file(), board.file());
    ADD_FAILURE() << "restored a file with problems";
  } catch (const RestoreRefused& e) {
    ASSERT_EQ(e.report().problems.size(), 1u);
    EXPECT_EQ(e.report().problems[0].kind, "key");
  }
  // This comes last because the log makes `backup` unfit for restoring, and the server case above
  // needs it fit.
  folder.Put("backup.db-wal", "frames");
  EXPECT_THROW(RestoreDatabase(backup, board.file()), OperatorError);
  EXPECT_EQ(board.Dump(), before);
}

// A file carrying another tool's trigger that deletes every save is
// refused; told to keep foreign schema objects, the restore keeps it, but
// never lets another problem through.
TEST(DatabaseRestoreTest, AFileWithAForeignTriggerIsRefusedUnlessToldToKeepIt) {
  const std::string kEraser =
      "CREATE TRIGGER sort_eraser AFTER INSERT ON sort_entries BEGIN DELETE FROM sort_entries "
      "WHERE ID = NEW.ID; END";
  vorel::testing::TempFolder folder;
  TestDatabase foreign;
  testing::PlaceSampleBoard(foreign);
  // The trigger is made after the sample is placed: it fires on inserts only, so the six entries
  // stay in the file.
  foreign.Run(kEraser);
  TestDatabase foreign_and_bad;
  foreign_and_bad.Place("a", "a@x", "999999-0", 1, 0, 1);  // a reply without its parent
  // In the other order the trigger would erase the orphan reply at once, and the file would have
  // one problem instead of two.
  foreign_and_bad.Run(kEraser);
  // When the last connection closes, SQLite folds the log into the file and removes it. A log
  // still there would get the file refused for that reason and not for its problems.
  for (TestDatabase* file : {&foreign, &foreign_and_bad}) {
    file->connection().Close();
    db::ConnectionPool::Instance().CloseIdle();
  }
  TestDatabase board;
  board.Place("other", "o@x", "999999", 0, 0, 1);
  const std::string before = board.Dump();

  try {
    RestoreDatabase(foreign.file(), board.file());
    ADD_FAILURE() << "restored a file with another tool's trigger";
  } catch (const RestoreRefused& e) {
    EXPECT_EQ(std::string(e.what()),
              "the file has 1 problems; nothing was restored (--keep-foreign-schema restores it "
              "with those objects)");
    ASSERT_EQ(e.report().problems.size(), 1u);
    EXPECT_EQ(e.report().problems[0].text,
              "the trigger sort_eraser on sort_entries is not the board's");
  }
  try {
    // Two problems, the trigger and the orphan's key: the option excuses the first alone, so the
    // message no longer suggests it.
    RestoreDatabase(foreign_and_bad.file(), board.file(), {.keep_foreign_schema = true});
    ADD_FAILURE() << "restored a file with a key problem";
  } catch (const RestoreRefused& e) {
    EXPECT_EQ(std::string(e.what()), "the file has 2 problems; nothing was restored");
  }
  EXPECT_EQ(board.Dump(), before);

  // This restore is meant to succeed, and a connection left open would go on using the replaced
  // file.
  board.connection().Close();
  db::ConnectionPool::Instance().CloseIdle();
  const CheckReport kept =
      RestoreDatabase(foreign.file(), board.file(), {.keep_foreign_schema = true});
  EXPECT_EQ(kept.entries, 6);
  ASSERT_EQ(kept.problems.size(), 1u);
  EXPECT_EQ(kept.problems[0].kind, "schema");
  board.connection().Open(board.connect_string());
  // The restore copies the file and inserts no rows, so the kept trigger had nothing to fire on.
  EXPECT_EQ(board.Select("SELECT count(*) FROM sort"), "6\n");
  EXPECT_EQ(board.Select("SELECT name FROM sqlite_schema WHERE name = 'sort_eraser'"),
            "sort_eraser\n");
}

}  // namespace
}  // namespace vorel::operators
