/*
 * Gives a newly made board file and its companions the owner, group and mode of a model: another
 * board file already in place or, failing that, the folder. GiveBoardOwner picks the model and
 * Give applies it to one file at a time, passing over files that are missing or belong to someone
 * else.
 */
#include "operators/board_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "db/sqlite_files.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace fs = std::filesystem;
namespace {

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;  // permission bits
};

std::optional<struct stat> StatOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Reads errno, so call it straight after the call that failed.
[[noreturn]] void Fail(const std::string& what, const fs::path& file) {
  throw OperatorError("cannot " + what + " of " + file.string() + ": " +
                      std::generic_category().message(errno));
}

void Give(const fs::path& file, const Owner& owner) {
  const std::optional<struct stat> st = StatOf(file);
  if (!st || st->st_uid != ::geteuid()) return;
  if ((st->st_uid != owner.uid || st->st_gid != owner.gid) &&
      ::chown(file.c_str(), owner.uid, owner.gid) != 0) {
    // EPERM is let pass for the owner and then for the group; other errors throw.
    if (errno != EPERM) Fail("give the owner", file);
    // Not root: the group alone, where the caller belongs to it.
    if (::chown(file.c_str(), static_cast<uid_t>(-1), owner.gid) != 0 && errno != EPERM) {
      Fail("give the group", file);
    }
  }
  if ((st->st_mode & 07777) != owner.mode && ::chmod(file.c_str(), owner.mode) != 0) {
    Fail("set the mode", file);
  }
}

}  // namespace

void GiveBoardOwner(const fs::path& made, const fs::path& board) {
  const std::optional<struct stat> made_stat = StatOf(made);
  if (!made_stat) return;
  Owner owner{};
  const std::optional<struct stat> board_stat = StatOf(board);
  // Device and inode tell whether two paths lead to one file; a file cannot be its own model.
  if (board_stat && (board_stat->st_dev != made_stat->st_dev ||
                     board_stat->st_ino != made_stat->st_ino)) {
    owner = {board_stat->st_uid, board_stat->st_gid,
             static_cast<mode_t>(board_stat->st_mode & 07777)};
  } else {
    // Made absolute first, since a bare name such as "book.db" has an empty parent path.
    const fs::path folder = fs::absolute(board).parent_path();
    const std::optional<struct stat> folder_stat = StatOf(folder);
    if (!folder_stat) Fail("read the owner", folder);
    if (folder_stat->st_uid == made_stat->st_uid) return;
    // A folder of 0750 and a file of 0644 give 0640.
    owner = {folder_stat->st_uid, folder_stat->st_gid,
             static_cast<mode_t>(folder_stat->st_mode & made_stat->st_mode & 0666)};
  }
  Give(made, owner);
  for (const std::filesystem::path& companion : db::SqliteCompanionFiles(made)) Give(companion, owner);
}

}  // namespace vorel::operators
