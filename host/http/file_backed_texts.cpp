#include "host/http/file_backed_texts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace vorel::http {

std::unique_ptr<TextFile> TextFile::Make(const std::string& text) {
  const int fd = ::memfd_create("vorel-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  std::unique_ptr<TextFile> file(new TextFile(fd, text.size()));
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return nullptr;
    written += static_cast<std::size_t>(got);
  }
  // Nobody may change the bytes from here on; a system without seals still
  // has a file only this process knows.
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return file;
}

TextFile::~TextFile() { ::close(fd_); }

std::size_t FileBackedTexts::KeyHash::operator()(const Key& key) const {
  return std::hash<const void*>()(key.text) ^ (std::hash<std::size_t>()(key.size) << 1);
}

std::shared_ptr<const TextFile> FileBackedTexts::FileFor(
    const std::shared_ptr<const std::string>& text) {
  if (!text || text->size() < kMinTextBytes) return nullptr;
  const Key key{text.get(), text->size()};
  {
    std::lock_guard lock(mu_);
    if (auto found = entries_.find(key); found != entries_.end()) {
      uses_.splice(uses_.begin(), uses_, found->second.use);
      return found->second.file;
    }
  }
  // Filled outside the lock; when two requests race, the first one kept wins.
  std::shared_ptr<const TextFile> made = TextFile::Make(*text);
  if (!made) return nullptr;
  std::lock_guard lock(mu_);
  if (auto found = entries_.find(key); found != entries_.end()) {
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.file;
  }
  if (text->size() > max_bytes_ || max_entries_ == 0) return made;  // sent, not kept
  uses_.push_front(key);
  entries_.emplace(key, Entry{text, made, uses_.begin()});
  bytes_ += text->size();
  EvictBeyondLimits();
  return made;
}

void FileBackedTexts::EvictBeyondLimits() {
  while (!uses_.empty() && (entries_.size() > max_entries_ || bytes_ > max_bytes_)) {
    const auto oldest = entries_.find(uses_.back());
    bytes_ -= oldest->first.size;
    entries_.erase(oldest);
    uses_.pop_back();
  }
}

std::size_t FileBackedTexts::entry_count() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

std::size_t FileBackedTexts::byte_count() const {
  std::lock_guard lock(mu_);
  return bytes_;
}

}  // namespace vorel::http
