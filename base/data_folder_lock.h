// The lock on a board's database: an flock on the lock file beside it
// (DATA/book.lock for DATA/book.db). Servers hold it shared for as long as
// they run (several may serve one board); a restore takes it exclusive, so
// it refuses while any server runs and a server refuses while a restore is
// under way. Released when the object goes or the process ends. Move-only;
// used by the thread that took it.
#pragma once

#include <filesystem>
#include <optional>

namespace vorel {

enum class LockMode {
  kShared,     // a server: others may serve the same board
  kExclusive,  // a restore: no server may run meanwhile
};

class DataFolderLock {
 public:
  // The lock of `database_file` in `mode`, or nullopt while another holder
  // has it in a mode that excludes this one. Makes the lock file when
  // missing; throws std::system_error when it can't.
  static std::optional<DataFolderLock> TryTake(const std::filesystem::path& database_file,
                                               LockMode mode);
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
