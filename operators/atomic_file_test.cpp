// A file written whole or not at all.
#include "operators/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/testing/temp_folder.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t FileCount(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFileTest, CommitPutsTheWholeFileInPlace) {
  vorel::testing::TempFolder folder;
  folder.Put("out.jsonl", "old");
  {
    AtomicFile file(folder.path() / "out.jsonl");
    EXPECT_EQ(file.temp_path().parent_path(), folder.path());
    // The unnamed stream closes at the end of this statement, so the text has reached the file
    // before Commit() syncs it.
    std::ofstream(file.temp_path()) << "new";
    EXPECT_EQ(Read(folder.path() / "out.jsonl"), "old");
    file.Commit();
  }
  EXPECT_EQ(Read(folder.path() / "out.jsonl"), "new");
  // The rename used up the temporary name; a count of 2 would mean it stayed behind.
  EXPECT_EQ(FileCount(folder.path()), 1u);
}

TEST(AtomicFileTest, UncommittedFileLeavesTheTargetAsItWas) {
  vorel::testing::TempFolder folder;
  folder.Put("out.jsonl", "old");
  {
    AtomicFile file(folder.path() / "out.jsonl");
    // No Commit() follows, so the end of the block runs the destructor's removal.
    std::ofstream(file.temp_path()) << "half";
  }
  EXPECT_EQ(Read(folder.path() / "out.jsonl"), "old");
  EXPECT_EQ(FileCount(folder.path()), 1u);
}

TEST(AtomicFileTest, MissingFolderIsRefused) {
  vorel::testing::TempFolder folder;
  // The constructor makes no folders: mkstemp fails in the missing one, so the throw comes before
  // any work could start.
  EXPECT_THROW(AtomicFile(folder.path() / "gone" / "out.jsonl"), OperatorError);
}

}  // namespace
}  // namespace vorel::operators
