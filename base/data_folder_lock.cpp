/*
 * Holds an flock through an open descriptor that the object owns; fd_ is -1 once it has been moved
 * from. The lock file itself is left in place on release.
 */
#include "base/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace vorel {

std::filesystem::path DataFolderLock::LockFileOf(const std::filesystem::path& database_file) {
  std::filesystem::path lock = database_file;
  // Only the last extension is replaced, so "book.db" and "book.sqlite" in one folder would share
  // "book.lock".
  lock.replace_extension(".lock");
  return lock;
}

std::optional<DataFolderLock> DataFolderLock::TryTake(const std::filesystem::path& database_file,
                                                      LockMode mode) {
  const std::filesystem::path file = LockFileOf(database_file);
  // O_CLOEXEC keeps the descriptor from a program started by exec, which would otherwise hold the
  // lock on after this object is gone.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + file.string());
  }
  int rc;
  do {
    rc = ::flock(fd, (mode == LockMode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Kept first, since close may overwrite errno.
    const int error = errno;
    ::close(fd);
    // With LOCK_NB this means another holder, which may be in this same process: each open has a
    // lock of its own.
    if (error == EWOULDBLOCK) return std::nullopt;
    throw std::system_error(error, std::generic_category(), "cannot lock " + file.string());
  }
  return DataFolderLock(fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the only descriptor of the open file releases the flock.
DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vorel
