// The lock a server holds on its board's database for as long as it runs:
// an flock on the lock file beside the database (DATA/book.lock for
// DATA/book.db), so that a second server or a restore on the same database
// refuses instead of working under the first. Released when the object goes
// or the process ends. Move-only; used by the thread that took it.
#pragma once

#include <filesystem>
#include <optional>

namespace vorel {

class DataFolderLock {
 public:
  // The lock of `database_file`, or nullopt while another holder has it.
  // Makes the lock file when missing; throws std::system_error when it can't.
  static std::optional<DataFolderLock> TryTake(const std::filesystem::path& database_file);
  // The lock file of a database: its name with the extension ".lock".
  static std::filesystem::path LockFileOf(const std::filesystem::path& database_file);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vorel
