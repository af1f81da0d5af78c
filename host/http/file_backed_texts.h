// Large shared texts (cached pages) copied once into anonymous in-memory
// files, so a reply can hand them to the kernel with sendfile instead of
// copying them from user memory on every send. Plain POSIX (memfd). A text
// is known by its address and size; the entry holds the text, so the address
// can't be reused while the entry lives. Bounded: the least recently used
// go first. Thread-safe; a handed-out file stays open while anyone holds it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vorel::http {

// One in-memory file holding a text's bytes; closes its descriptor when it
// goes. Immutable once made.
class TextFile {
 public:
  // Makes the file and fills it with `text`; null when the system can't.
  static std::unique_ptr<TextFile> Make(const std::string& text);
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
  static constexpr std::size_t kDefaultMaxEntries = 128;
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} << 20;

  explicit FileBackedTexts(std::size_t max_entries = kDefaultMaxEntries,
                           std::size_t max_bytes = kDefaultMaxBytes)
      : max_entries_(max_entries), max_bytes_(max_bytes) {}

  // The file holding `text`'s bytes, made on the first call for it; null
  // for a missing text, one under kMinTextBytes, or when no file can be made.
  std::shared_ptr<const TextFile> FileFor(const std::shared_ptr<const std::string>& text);

  std::size_t entry_count() const;
  std::size_t byte_count() const;

 private:
  struct Key {
    const std::string* text;
    std::size_t size;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Entry {
    std::shared_ptr<const std::string> text;  // keeps the key's address taken
    std::shared_ptr<const TextFile> file;
    std::list<Key>::iterator use;
  };

  void EvictBeyondLimits();  // REQUIRES: mu_ held

  const std::size_t max_entries_;
  const std::size_t max_bytes_;
  mutable std::mutex mu_;
  std::unordered_map<Key, Entry, KeyHash> entries_;  // guarded by mu_
  std::list<Key> uses_;                              // most recent first; guarded by mu_
  std::size_t bytes_ = 0;                            // guarded by mu_
};

}  // namespace vorel::http
