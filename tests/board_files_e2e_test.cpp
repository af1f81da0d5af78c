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
#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/testing/test_databases.h"
#include "tests/http_client.h"
#include "tests/server_process.h"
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

ino_t InodeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_ino;
}

// A backup renamed over the board, or over a file the engine keeps beside
// it, while a server has the board open would cut the server from its file:
// every later save lost. Each way of naming them is refused in one line,
// with nothing written.
TEST(BoardFilesE2eTest, BackupOntoTheBoardOrItsCompanionsIsRefused) {
  TempFolder folder;
  ServerProcess server(folder.path());
  const fs::path data = server.data_dir();
  const fs::path board = data / "book.db";
  ASSERT_EQ(HttpClient(server.port()).Get("/sort.asp").status, 200);  // the board opened
  ASSERT_TRUE(fs::exists(board.string() + "-wal"));
  fs::create_symlink(board, folder.path() / "link.db");
  fs::create_hard_link(board, folder.path() / "hard.db");
  fs::create_hard_link(board.string() + "-wal", folder.path() / "hard-wal");
  const ino_t inode = InodeOf(board);
  struct Row {
    const char* label;
    fs::path run_in;
    std::string target;
    std::string named;  // the board's file the line names
  };
  const Row rows[] = {
      {"the board by its path", folder.path(), "data/book.db", ""},
      {"the board inside the data folder", data, "book.db", ""},
      {"the board by a path through ..", folder.path(), "data/../data/./book.db", ""},
      {"its write-ahead log", folder.path(), "data/book.db-wal", "-wal"},
      {"its log's index", folder.path(), "data/book.db-shm", "-shm"},
      {"its rollback journal, not there", folder.path(), "data/book.db-journal", "-journal"},
      {"a symbolic link to the board", folder.path(), "link.db", ""},
      {"a hard link to the board", folder.path(), "hard.db", ""},
      {"a hard link to its log", folder.path(), "hard-wal", "-wal"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const CommandResult result =
        RunVorel(row.run_in, {"backup", row.target, "--data", data.string()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "vorel backup: cannot back up onto " + row.target +
                              ": it is the board's own " + board.string() + row.named +
                              "; name a file outside the board's files\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(InodeOf(board), inode);
  for (const auto& e : fs::directory_iterator(data)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// A small filesystem of its own, mounted for one test and unmounted after
// (mounting needs root).
class SmallDisk {
 public:
  SmallDisk(const fs::path& at, const std::string& size) : at_(at) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(at_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// On each engine (of a PostgreSQL board the backup is a SQLite board
// file too), the board named by its connection string.
class EachEngineBoardFilesE2eTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(EachEngineBoardFilesE2eTest, BackupOntoAFullDiskSaysSoInOneLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small filesystem needs root";
  TempFolder folder;
  const FreshDatabase board(GetParam());
  folder.Put("entry.jsonl", kEntryLine);
  ASSERT_EQ(RunVorel(folder.path(),
                     {"import", "entry.jsonl", "--connect-string", board.connect_string()})
                .exit_code,
            0);
  const SmallDisk disk(folder.path() / "small", "16k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const CommandResult result = RunVorel(
      folder.path(), {"backup", "small/copy.db", "--connect-string", board.connect_string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "vorel backup: cannot write the backup small/copy.db: the disk is full; make room "
            "there or back up to another disk\n");
  EXPECT_TRUE(fs::is_empty(folder.path() / "small"));
}

INSTANTIATE_TEST_SUITE_P(Engines, EachEngineBoardFilesE2eTest,
                         ::testing::Values(db::Dialect::kSqlite, db::Dialect::kPostgres),
                         EngineName);

// A board file carrying another tool's trigger that deletes every save: the
// check names it, the restore refuses it unless told to keep it, and then
// the restored board's check names it still.
TEST(BoardFilesE2eTest, AForeignTriggerIsNamedByCheckAndRefusedByRestore) {
  TempFolder folder;
  MakeBackup(folder);
  {
    db::Connection file;
    file.Open("Provider=SQLite; Data Source=" + (folder.path() / "backup.db").string());
    file.Execute(
        "CREATE TRIGGER sort_eraser AFTER INSERT ON sort_entries BEGIN DELETE FROM "
        "sort_entries WHERE ID = NEW.ID; END");
  }
  db::ConnectionPool::Instance().CloseIdle();
  const std::string kNamed = "the trigger sort_eraser on sort_entries is not the board's\n";
  const std::string data = (folder.path() / "data").string();

  const CommandResult refused = RunVorel(folder.path(), {"restore", "backup.db", "--data", data});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, kNamed);
  EXPECT_EQ(refused.err,
            "vorel restore: the file has 1 problems; nothing was restored (--keep-foreign-schema "
            "restores it with those objects)\n");
  EXPECT_FALSE(fs::exists(folder.path() / "data" / "book.db"));

  const CommandResult kept = RunVorel(
      folder.path(), {"restore", "--keep-foreign-schema", "backup.db", "--data", data});
  ASSERT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_EQ(kept.out, "kept: " + kNamed + "restored 1 entries from backup.db to " + data +
                          "/book.db\n");

  const CommandResult checked = RunVorel(folder.path(), {"check", "--data", data});
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_EQ(checked.out.substr(checked.out.find('\n') + 1), kNamed) << checked.out;
}

}  // namespace
}  // namespace vorel::testing
