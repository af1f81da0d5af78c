/*
 * Puts a file in place by filling a temporary one made with mkstemp, syncing it and renaming it
 * over the target. The constructor closes its descriptor at once, so the work opens temp_path() by
 * name. A failure to make, sync or rename the file throws OperatorError with the system's text.
 */
#include "operators/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "db/sqlite_files.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace fs = std::filesystem;
namespace {

std::string SystemMessage(int error) { return std::generic_category().message(error); }

}  // namespace

void SyncToDisk(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OperatorError("cannot open " + path.string() + ": " + SystemMessage(errno));
  const int rc = ::fsync(fd);
  // Kept before close(), which may set errno itself and so hide why fsync failed.
  const int error = errno;
  ::close(fd);
  if (rc != 0) throw OperatorError("cannot sync " + path.string() + ": " + SystemMessage(error));
}

AtomicFile::AtomicFile(const fs::path& target) : target_(fs::absolute(target)) {
  std::string pattern = target_.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    throw OperatorError("cannot write in " + target_.parent_path().string() + ": " +
                        SystemMessage(errno));
  }
  // As any file the operator's programs write: 0666 less the umask.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temp_ = pattern;
}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  // With what an engine may have left beside the temporary file.
  db::RemoveSqliteFiles(temp_);
}

void AtomicFile::Commit() {
  SyncToDisk(temp_);
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    throw OperatorError("cannot rename " + temp_.string() + " to " + target_.string() + ": " +
                        SystemMessage(errno));
  }
  // Set before the folder's sync: should that throw, the temporary name is already gone, so the
  // destructor has nothing to remove.
  committed_ = true;
  SyncToDisk(target_.parent_path());
}

}  // namespace vorel::operators
