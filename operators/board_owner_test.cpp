// The owner a made board file gets: with its companions, and never for a
// file of another owner. Changing owners needs root; not root, skipped.
#include "operators/board_owner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/testing/temp_folder.h"

namespace vorel::operators {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

uid_t OwnerOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_uid;
}

TEST(BoardOwnerTest, TheMadeFileAndItsCompanionsTakeTheFolderOwnerAndOthersFilesStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  vorel::testing::TempFolder folder;
  const fs::path data = folder.path() / "data";
  fs::create_directories(data);
  ASSERT_EQ(::chown(data.c_str(), kOtherUser, kOtherUser), 0);
  folder.Put("data/book.db", "board");
  folder.Put("data/book.db-wal", "log");
  folder.Put("data/other.db", "another's");
  constexpr uid_t kThirdUser = 65533;
  ASSERT_EQ(::chown((data / "other.db").c_str(), kThirdUser, kThirdUser), 0);

  GiveBoardOwner(data / "book.db", data / "book.db");
  GiveBoardOwner(data / "other.db", data / "other.db");
  EXPECT_EQ(OwnerOf(data / "book.db"), kOtherUser);
  EXPECT_EQ(OwnerOf(data / "book.db-wal"), kOtherUser);
  EXPECT_EQ(OwnerOf(data / "other.db"), kThirdUser);
}

}  // namespace
}  // namespace vorel::operators
