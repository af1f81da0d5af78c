// Large shared texts (kept pages, runs of a page's pieces, gzip forms)
// copied once into anonymous in-memory files, so a reply can hand them to
// the kernel with one sendfile instead of copying them from user memory on
// every send. Plain POSIX (memfd). The files are kept in the process's kept
// memory (base/kept_memory.h), charged their bytes, and go with the entry
// keeping any of their texts. A text is known by its address and size; the
// entry holds the texts, so an address can't be reused while the entry
// lives. Thread-safe; a handed-out file stays open while anyone holds it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <span>
#include <string_view>

#include "base/kept_memory.h"
#include "base/shared_text.h"
#include "http/body_chunks.h"

namespace vorel::http {

// One in-memory file holding a text's bytes; closes its descriptor when it
// goes. Immutable once made.
class TextFile {
 public:
  // Makes the file and fills it with `texts` one after another; null when
  // the system can't.
  static std::unique_ptr<TextFile> Make(std::span<const std::string_view> texts);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  int fd() const { return fd_; }
  std::size_t size() const { return size_; }

 private:
  TextFile(int fd, std::size_t size) : fd_(fd), size_(size) {}

  const int fd_;
  const std::size_t size_;
};

class FileBackedTexts {
 public:
  static constexpr std::size_t kMinTextBytes = 64 << 10;
  // Files kept open at most, whatever room the budget leaves.
  static constexpr std::size_t kDefaultMaxFiles = 128;

  explicit FileBackedTexts(KeptMemory& memory = KeptMemory::Process(),
                           std::size_t max_files = kDefaultMaxFiles);

  // The file holding `text`'s bytes, made on the first call for it; null
  // for a missing text, one under kMinTextBytes, or when no file can be made.
  std::shared_ptr<const TextFile> FileFor(const SharedText& text);
  // The file holding the run's texts one after another, made on the second
  // call for a run of several texts (the first for one text); null when
  // together they are under kMinTextBytes, on that first call, or when no
  // file can be made. REQUIRES: every chunk of `run` is shared.
  std::shared_ptr<const TextFile> FileFor(std::span<const BodyChunks::Chunk> run);

 private:
  KeptMemory& memory_;
};

}  // namespace vorel::http
