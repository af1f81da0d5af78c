#include "http/gzip_cache.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <cstddef>
#include <future>
#include <span>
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

// Shared pieces are compressed in units of a few: one small piece alone
// would cost its own Huffman codes and lose most of what compressing the
// page whole gains. A unit ends after a large piece, before an owned one,
// and after a piece its address picks, one in kUnitPieces, so the units are
// the same wherever the same pieces stand (on a page whose entries moved by
// one, or another page showing them).
constexpr std::size_t kUnitPieces = 8;
constexpr std::size_t kLargePieceBytes = 16 << 10;
// How much of the shared text before a unit is its dictionary: deflate's
// whole window. A quarter of it set the dictionary four times faster (a
// view after a save some 15 % faster) but left some pages 7 % beyond their
// whole compression against 2 %.
constexpr std::size_t kDictionaryBytes = kDeflateWindowBytes;

bool EndsUnit(const BodyChunks::Chunk& chunk) {
  // The address's bits mixed (Fibonacci hashing), its low ones always 0.
  const std::uint64_t mixed =
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(chunk.shared.get()) /
                                 alignof(std::max_align_t)) *
      0x9E3779B97F4A7C15u;
  return chunk.shared->size() >= kLargePieceBytes || (mixed >> 32) % kUnitPieces == 0;
}

// A unit's compressed form: "gzpart:", each piece's address and size, then
// those of the shared pieces before it whose text was its dictionary.
std::string UnitKey(std::span<const BodyChunks::Chunk> unit,
                    std::span<const BodyChunks::Chunk> before) {
  std::string key = "gzpart:";
  char number[24];
  const auto append_number = [&](std::uint64_t n, char end) {
    key.append(number, std::to_chars(number, number + sizeof number, n, 16).ptr);
    key.push_back(end);
  };
  for (const auto pieces : {unit, before}) {
    for (const BodyChunks::Chunk& chunk : pieces) {
      append_number(reinterpret_cast<std::uintptr_t>(chunk.shared.get()), ':');
      append_number(chunk.shared->size(), ';');
    }
    key.push_back('|');
  }
  return key;
}

// The shared pieces right before chunks[at] whose texts, one after another,
// reach kDictionaryBytes back: a unit's dictionary. A large piece has none:
// it gains little from one, and kept by itself alone it serves whatever
// comes before it (a page-jump list's run after every version's frame).
std::span<const BodyChunks::Chunk> DictionaryPieces(const std::vector<BodyChunks::Chunk>& chunks,
                                                    std::size_t at) {
  if (chunks[at].shared->size() >= kLargePieceBytes) return {};
  std::size_t first = at;
  std::size_t bytes = 0;
  while (first > 0 && chunks[first - 1].shared && bytes < kDictionaryBytes) {
    bytes += chunks[--first].shared->size();
  }
  return std::span(chunks).subspan(first, at - first);
}

}  // namespace

std::string GzipCache::CompressByPieces(const BodyChunks& body) {
  const std::vector<BodyChunks::Chunk>& chunks = body.chunks();
  std::vector<SharedText> packed;
  packed.reserve(chunks.size());
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < chunks.size();) {
    if (!chunks[i].shared) {  // the page's own small writes, made every time
      const std::string_view text = chunks[i].owned;
      std::optional<std::string> piece = DeflatePiece({&text, 1});
      if (!piece) return {};
      packed.push_back(MakeSharedText(std::move(*piece)));
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < chunks.size() && chunks[end].shared && !EndsUnit(chunks[end - 1])) ++end;
    const std::span<const BodyChunks::Chunk> unit = std::span(chunks).subspan(i, end - i);
    const std::span<const BodyChunks::Chunk> before = DictionaryPieces(chunks, i);
    i = end;
    std::string key = UnitKey(unit, before);
    SharedText kept;
    if (!memory_.Find(key, {&kept, 1}) || !kept) {
      texts.clear();
      for (const BodyChunks::Chunk& chunk : unit) texts.emplace_back(*chunk.shared);
      std::string dictionary;
      for (const BodyChunks::Chunk& chunk : before) dictionary += *chunk.shared;
      std::optional<std::string> piece = DeflatePiece(texts, dictionary);
      if (!piece) return {};
      kept = MakeSharedText(std::move(*piece));
      // It goes with the pieces it was made from.
      KeptMemory::Parts parts;
      parts.texts = {kept};
      for (const auto pieces : {unit, before}) {
        for (const BodyChunks::Chunk& chunk : pieces) parts.uses.push_back(chunk.shared);
      }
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
