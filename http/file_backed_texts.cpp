#include "http/file_backed_texts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorel::http {

std::unique_ptr<TextFile> TextFile::Make(std::span<const std::string_view> texts) {
  const int fd = ::memfd_create("vorel-page", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  std::size_t size = 0;
  for (const std::string_view text : texts) size += text.size();
  std::unique_ptr<TextFile> file(new TextFile(fd, size));
  for (const std::string_view text : texts) {
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t got = ::write(fd, text.data() + written, text.size() - written);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return nullptr;
      written += static_cast<std::size_t>(got);
    }
  }
  // Nobody may change the bytes from here on; a system without seals still
  // has a file only this process knows.
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return file;
}

TextFile::~TextFile() { ::close(fd_); }

namespace {

constexpr std::string_view kKeyPrefix = "file:";
constexpr std::string_view kSeenPrefix = "seen:";  // a run sent once, not filed

// "file:", then each text's address and size.
std::string KeyOf(std::span<const BodyChunks::Chunk> run) {
  std::string key(kKeyPrefix);
  key.reserve(key.size() + run.size() * 20);
  char number[24];
  for (const BodyChunks::Chunk& chunk : run) {
    key.append(number, std::to_chars(number, number + sizeof number,
                                     reinterpret_cast<std::uintptr_t>(chunk.shared.get()), 16)
                           .ptr);
    key.push_back(':');
    key.append(number,
               std::to_chars(number, number + sizeof number, chunk.shared->size(), 16).ptr);
    key.push_back(';');
  }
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
  if (!text) return nullptr;
  const BodyChunks::Chunk chunk{{}, text};
  return FileFor({&chunk, 1});
}

std::shared_ptr<const TextFile> FileBackedTexts::FileFor(std::span<const BodyChunks::Chunk> run) {
  std::size_t size = 0;
  for (const BodyChunks::Chunk& chunk : run) size += chunk.shared->size();
  if (size < kMinTextBytes) return nullptr;
  const std::string key = KeyOf(run);
  if (auto kept = KeptFile(memory_, key)) return kept;
  if (run.size() > 1) {
    // A run is filed on its second send: one made for a table version that
    // is sent once (a page right after a save) would copy the page for
    // nothing.
    std::string seen = std::string(kSeenPrefix) + key.substr(kKeyPrefix.size());
    if (!memory_.Find(seen)) {
      KeptMemory::Parts parts;
      for (const BodyChunks::Chunk& chunk : run) parts.uses.push_back(chunk.shared);
      memory_.Keep(std::move(seen), std::move(parts));
      return nullptr;
    }
  }
  // Filled outside any lock; when two requests race, the first one kept wins.
  std::vector<std::string_view> texts;
  texts.reserve(run.size());
  for (const BodyChunks::Chunk& chunk : run) texts.emplace_back(*chunk.shared);
  std::shared_ptr<const TextFile> made = TextFile::Make(texts);
  if (!made) return nullptr;
  KeptMemory::Parts parts;
  for (const BodyChunks::Chunk& chunk : run) parts.uses.push_back(chunk.shared);
  parts.extra = made;
  parts.extra_bytes = made->size();
  if (!memory_.Keep(key, std::move(parts))) {
    if (auto kept = KeptFile(memory_, key)) return kept;
  }
  return made;  // kept, or sent and not kept
}

}  // namespace vorel::http
