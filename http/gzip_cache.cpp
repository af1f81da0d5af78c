#include "http/gzip_cache.h"

#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <future>
#include <utility>

namespace vorel::http {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // deflate with the gzip header and trailer
constexpr int kMemoryLevel = 8;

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

}  // namespace

std::string GzipCompress(const BodyChunks& body) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())) + 32, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  const std::vector<BodyChunks::Chunk>& chunks = body.chunks();
  for (std::size_t i = 0; i < chunks.size() && rc == Z_OK; ++i) {
    const std::string_view text = chunks[i].text();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    rc = deflate(&stream, Z_NO_FLUSH);
    if (stream.avail_in != 0) rc = Z_BUF_ERROR;  // the bound was too small
  }
  if (rc == Z_OK) rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) return {};
  return out;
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
    std::string packed = GzipCompress(body);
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
