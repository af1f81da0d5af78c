// The database lock: one holder at a time, released when the holder goes.
#include "host/data_folder_lock.h"

#include <gtest/gtest.h>

#include "host/testing/temp_folder.h"

namespace vorel {
namespace {

TEST(DataFolderLockTest, LockFileLivesBesideTheDatabase) {
  EXPECT_EQ(DataFolderLock::LockFileOf("/srv/data/book.db"), "/srv/data/book.lock");
}

TEST(DataFolderLockTest, OneHolderAtATimeUntilItGoes) {
  testing::TempFolder folder;
  const auto database = folder.path() / "book.db";
  {
    std::optional<DataFolderLock> first = DataFolderLock::TryTake(database);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "book.lock"));
    EXPECT_FALSE(DataFolderLock::TryTake(database).has_value());
    // Another database in the same folder has a lock of its own.
    EXPECT_TRUE(DataFolderLock::TryTake(folder.path() / "other.db").has_value());
    DataFolderLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(DataFolderLock::TryTake(database).has_value());
  }
  EXPECT_TRUE(DataFolderLock::TryTake(database).has_value());
}

TEST(DataFolderLockTest, MissingFolderIsAnError) {
  testing::TempFolder folder;
  EXPECT_THROW(DataFolderLock::TryTake(folder.path() / "gone" / "book.db"), std::system_error);
}

}  // namespace
}  // namespace vorel
