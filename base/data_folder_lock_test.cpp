// The database lock: servers share it, a restore holds it alone, and it is
// released when the holder goes.
#include "base/data_folder_lock.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace vorel {
namespace {

TEST(DataFolderLockTest, LockFileLivesBesideTheDatabase) {
  EXPECT_EQ(DataFolderLock::LockFileOf("/srv/data/book.db"), "/srv/data/book.lock");
}

TEST(DataFolderLockTest, ServersShareTheLockAndARestoreHoldsItAlone) {
  testing::TempFolder folder;
  const auto database = folder.path() / "book.db";
  {
    std::optional<DataFolderLock> first = DataFolderLock::TryTake(database, LockMode::kShared);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "book.lock"));
    // A second server serves the same board; a restore waits for both.
    std::optional<DataFolderLock> second = DataFolderLock::TryTake(database, LockMode::kShared);
    EXPECT_TRUE(second.has_value());
    EXPECT_FALSE(DataFolderLock::TryTake(database, LockMode::kExclusive).has_value());
    // Another database in the same folder has a lock of its own.
    EXPECT_TRUE(
        DataFolderLock::TryTake(folder.path() / "other.db", LockMode::kExclusive).has_value());
    second.reset();
    DataFolderLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(DataFolderLock::TryTake(database, LockMode::kExclusive).has_value());
  }
  {
    std::optional<DataFolderLock> restore = DataFolderLock::TryTake(database, LockMode::kExclusive);
    ASSERT_TRUE(restore.has_value());
    EXPECT_FALSE(DataFolderLock::TryTake(database, LockMode::kShared).has_value());
    EXPECT_FALSE(DataFolderLock::TryTake(database, LockMode::kExclusive).has_value());
  }
  EXPECT_TRUE(DataFolderLock::TryTake(database, LockMode::kShared).has_value());
}

TEST(DataFolderLockTest, MissingFolderIsAnError) {
  testing::TempFolder folder;
  EXPECT_THROW(DataFolderLock::TryTake(folder.path() / "gone" / "book.db", LockMode::kShared),
               std::system_error);
}

}  // namespace
}  // namespace vorel
