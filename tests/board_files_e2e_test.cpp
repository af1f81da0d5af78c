// The files `vorel restore`, `import` and `backup` make and refuse, as an
// operator runs them (the built `vorel` as a child process): the owner and
// mode a made board gets, the targets a backup refuses, a backup onto a
// full disk, and a board file carrying another tool's schema objects.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kEntryLine =
    R"({"ID":1,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999","ORDER2":0,)"
    R"("ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":1,"PRO":"SQL","ICQ":null})"
    "\n";

// A user that is not the test's own (nobody on Debian).
constexpr uid_t kOtherUser = 65534;

// A board of one entry in `folder`/src and its backup `folder`/backup.db.
void MakeBackup(const TempFolder& folder) {
  folder.Put("entry.jsonl", kEntryLine);
  ASSERT_EQ(RunVorel(folder.path(), {"import", "entry.jsonl", "--data", "src"}).exit_code, 0);
  ASSERT_EQ(RunVorel(folder.path(), {"backup", "backup.db", "--data", "src"}).exit_code, 0);
}

void MakeFolder(const fs::path& folder, uid_t owner, mode_t mode) {
  fs::create_directories(folder);
  ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
  ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Owner& o) {
  return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owner OwnerOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

// A board a command makes in the folder of a service running as another
// user (an installed board, the command run as root) must stay writable by
// that user: it takes the owner and mode of the board it replaces, or of
// the folder where there was none.
TEST(BoardFilesE2eTest, RestoredAndImportedBoardsTakeTheOwnerOfTheBoardOrFolder) {
  TempFolder folder;
  MakeBackup(folder);
  const mode_t umask_now = ::umask(0);
  ::umask(umask_now);
  const uid_t me = ::geteuid();
  const gid_t my_group = ::getegid();
  struct Row {
    const char* label;
    const char* command;
    uid_t folder_owner;
    mode_t folder_mode;
    bool board_there;  // with the folder's owner and mode 0600
    Owner expected;
  };
  const Row rows[] = {
      {"restore over another user's board", "restore", kOtherUser, 0755, true,
       {kOtherUser, kOtherUser, 0600}},
      {"restore into another user's folder", "restore", kOtherUser, 0750, false,
       {kOtherUser, kOtherUser, static_cast<mode_t>(0640 & ~umask_now)}},
      {"import into another user's folder", "import", kOtherUser, 0750, false,
       {kOtherUser, kOtherUser, static_cast<mode_t>(0640 & ~umask_now)}},
      {"restore into one's own folder", "restore", me, 0700, false,
       {me, my_group, static_cast<mode_t>(0666 & ~umask_now)}},
      {"restore over one's own board", "restore", me, 0755, true, {me, my_group, 0600}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.folder_owner != me && me != 0) {
      std::cout << "skipped (not root): " << row.label << "\n";
      continue;
    }
    const std::string data = "data" + std::to_string(n++);
    const fs::path board = folder.path() / data / "book.db";
    MakeFolder(folder.path() / data, row.folder_owner, row.folder_mode);
    if (row.board_there) {
      fs::copy_file(folder.path() / "backup.db", board);
      ASSERT_EQ(::chown(board.c_str(), row.folder_owner, row.folder_owner), 0);
      ASSERT_EQ(::chmod(board.c_str(), 0600), 0);
    }
    const std::string file = std::string(row.command) == "import" ? "entry.jsonl" : "backup.db";
    const CommandResult result = RunVorel(folder.path(), {row.command, file, "--data", data});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(OwnerOf(board), row.expected);
  }
}

}  // namespace
}  // namespace vorel::testing
