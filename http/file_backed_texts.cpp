#include "http/file_backed_texts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>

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

namespace {

constexpr std::string_view kKeyPrefix = "file:";

// "file:", then the text's address and size.
std::string KeyOf(const std::string& text) {
  std::string key(kKeyPrefix);
  char number[24];
  key.append(number, std::to_chars(number, number + sizeof number,
                                   reinterpret_cast<std::uintptr_t>(&text), 16)
                         .ptr);
  key.push_back(':');
  key.append(number, std::to_chars(number, number + sizeof number, text.size(), 16).ptr);
  return key;
}

// The file kept under `key`; null when none is.
std::shared_ptr<const TextFile> KeptFile(KeptMemory& memory, std::string_view key) {
  std::shared_ptr<const void> file;
  if (!memory.Find(key, {}, &file)) return nullptr;
  return std::static_pointer_cast<const TextFile>(file);
}

}  // namespace

FileBackedTexts::FileBackedTexts(KeptMemory& memory, std::size_t max_files) : memory_(memory) {
  memory_.LimitEntries(std::string(kKeyPrefix), max_files);
}

std::shared_ptr<const TextFile> FileBackedTexts::FileFor(const SharedText& text) {
  if (!text || text->size() < kMinTextBytes) return nullptr;
  const std::string key = KeyOf(*text);
  if (auto kept = KeptFile(memory_, key)) return kept;
  // Filled outside any lock; when two requests race, the first one kept wins.
  std::shared_ptr<const TextFile> made = TextFile::Make(*text);
  if (!made) return nullptr;
  KeptMemory::Parts parts;
  parts.uses = {text};
  parts.extra = made;
  parts.extra_bytes = made->size();
  if (!memory_.Keep(key, std::move(parts))) {
    if (auto kept = KeptFile(memory_, key)) return kept;
  }
  return made;  // kept, or sent and not kept
}

}  // namespace vorel::http
