#include "http/gzip_cache.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "http/gzip_pieces.h"

namespace vorel::http {
namespace {

// The body's identity: "gzip:", then per piece its address and size when
// shared, its size and text when owned (the small writes around a page).
std::string IdentityKey(const BodyChunks& body) {
  std::string key = "gzip:";
  char number[24];
  const auto append_number = [&](std::uint64_t n, char end) {
    key.append(number, std::to_chars(number, number + sizeof number, n, 16).ptr);
    key.push_back(end);
  };
  for (const BodyChunks::Chunk& chunk : body.chunks()) {
    if (chunk.shared) {
      key.push_back('s');
      append_number(reinterpret_cast<std::uintptr_t>(chunk.shared.get()), ':');
      append_number(chunk.shared->size(), ';');
    } else {
      key.push_back('o');
      append_number(chunk.owned.size(), ':');
      key.append(chunk.owned);
    }
  }
  return key;
}

// A shared piece's compressed form: "gzpart:", the piece's address and
// size, then the address of the shared piece before it (0 for none), whose
// text was its dictionary.
std::string PieceKey(const BodyChunks::Chunk& chunk, const BodyChunks::Chunk* before) {
  std::string key = "gzpart:";
  char number[24];
  const auto append_number = [&](std::uint64_t n, char end) {
    key.append(number, std::to_chars(number, number + sizeof number, n, 16).ptr);
    key.push_back(end);
  };
  append_number(reinterpret_cast<std::uintptr_t>(chunk.shared.get()), ':');
  append_number(chunk.shared->size(), ';');
  append_number(before ? reinterpret_cast<std::uintptr_t>(before->shared.get()) : 0, ';');
  return key;
}

}  // namespace

std::string GzipCache::CompressByPieces(const BodyChunks& body) {
  const std::vector<BodyChunks::Chunk>& chunks = body.chunks();
  std::vector<SharedText> packed;
  packed.reserve(chunks.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const BodyChunks::Chunk& chunk = chunks[i];
    if (!chunk.shared) {  // the page's own small writes, made every time
      std::optional<std::string> piece = DeflatePiece(chunk.owned);
      if (!piece) return {};
      packed.push_back(MakeSharedText(std::move(*piece)));
      continue;
    }
    const BodyChunks::Chunk* before = i > 0 && chunks[i - 1].shared ? &chunks[i - 1] : nullptr;
    std::string key = PieceKey(chunk, before);
    SharedText kept;
    if (!memory_.Find(key, {&kept, 1}) || !kept) {
      std::optional<std::string> piece =
          DeflatePiece(*chunk.shared, before ? std::string_view(*before->shared) : "");
      if (!piece) return {};
      kept = MakeSharedText(std::move(*piece));
      // It goes with the pieces it was made from.
      KeptMemory::Parts parts;
      parts.texts = {kept};
      parts.uses = {chunk.shared};
      if (before) parts.uses.push_back(before->shared);
      memory_.Keep(std::move(key), std::move(parts));
    }
    packed.push_back(std::move(kept));
  }
  std::vector<std::string_view> views(packed.size());
  for (std::size_t i = 0; i < packed.size(); ++i) views[i] = *packed[i];
  return JoinGzipPieces(views);
}

SharedText GzipCache::Compressed(const BodyChunks& body) {
  std::string key = IdentityKey(body);
  if (SharedText kept; memory_.Find(key, {&kept, 1})) return kept;
  std::promise<SharedText> promise;
  {
    std::unique_lock lock(mu_);
    if (auto it = pending_.find(key); it != pending_.end()) {
      Result result = it->second;
      lock.unlock();
      return result.get();
    }
    // Kept while this one was waiting for the lock.
    if (SharedText kept; memory_.Find(key, {&kept, 1})) return kept;
    pending_.emplace(key, promise.get_future().share());
  }
  return CompressAndKeep(key, body, std::move(promise));
}

SharedText GzipCache::CompressAndKeep(const std::string& key, const BodyChunks& body,
                                      std::promise<SharedText> promise) {
  SharedText gzip;
  try {
    std::string packed = CompressByPieces(body);
    if (!packed.empty()) gzip = MakeSharedText(std::move(packed));
    if (gzip) {
      // Kept beside the page whose texts it holds, and goes with it.
      KeptMemory::Parts parts;
      parts.texts = {gzip};
      for (const BodyChunks::Chunk& chunk : body.chunks()) {
        if (chunk.shared) parts.uses.push_back(chunk.shared);
      }
      memory_.Keep(key, std::move(parts));
    }
  } catch (...) {
    // Those waiting fail as this request does; the body is not kept.
    promise.set_exception(std::current_exception());
    std::lock_guard lock(mu_);
    pending_.erase(key);
    throw;
  }
  promise.set_value(gzip);
  std::lock_guard lock(mu_);
  pending_.erase(key);
  return gzip;
}

}  // namespace vorel::http
