// A file written whole or not at all: the work writes the temporary file
// temp_path() in the target's folder, Commit() syncs it to disk, renames it
// over the target and syncs the folder; an object let go uncommitted
// removes the temporary file, so the target is either as it was or whole.
// Used by one thread.
#pragma once

#include <filesystem>

namespace vorel::operators {

class AtomicFile {
 public:
  // Makes an empty temporary file beside `target`. Throws OperatorError
  // when the folder is missing or can't take it.
  explicit AtomicFile(const std::filesystem::path& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temp_path() const { return temp_; }

  // REQUIRES: whatever wrote temp_path() has closed it. Throws OperatorError.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

// Flushes a file or folder to disk. Throws OperatorError.
void SyncToDisk(const std::filesystem::path& path);

}  // namespace vorel::operators
