#include "host/http/gzip_cache.h"

#include <zlib.h>

#include <exception>
#include <functional>
#include <future>
#include <utility>

namespace vorel::http {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // deflate with the gzip header and trailer
constexpr int kMemoryLevel = 8;

// Mixes the pieces' identities: shared ones by address and size, owned
// ones by their text (the small writes around a cached page).
std::size_t IdentityHash(const BodyChunks& body) {
  std::size_t hash = body.size();
  for (const BodyChunks::Chunk& chunk : body.chunks()) {
    const std::size_t piece =
        chunk.shared ? std::hash<const void*>()(chunk.shared.get()) ^ chunk.shared->size()
                     : std::hash<std::string_view>()(chunk.owned);
    hash ^= piece + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  }
  return hash;
}

bool SameIdentity(const BodyChunks& a, const BodyChunks& b) {
  if (a.size() != b.size() || a.chunks().size() != b.chunks().size()) return false;
  for (std::size_t i = 0; i < a.chunks().size(); ++i) {
    const BodyChunks::Chunk& x = a.chunks()[i];
    const BodyChunks::Chunk& y = b.chunks()[i];
    if (x.shared != y.shared) return false;  // both null for owned pieces
    if (!x.shared && x.owned != y.owned) return false;
  }
  return true;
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

std::shared_ptr<const std::string> GzipCache::Compressed(const BodyChunks& body) {
  const std::size_t hash = IdentityHash(body);
  std::promise<Gzip> promise;
  {
    std::unique_lock lock(mu_);
    auto [first, last] = by_hash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (!SameIdentity(it->second.body, body)) continue;
      uses_.splice(uses_.begin(), uses_, it->second.use);
      return it->second.gzip;
    }
    auto [pending_first, pending_last] = pending_.equal_range(hash);
    for (auto it = pending_first; it != pending_last; ++it) {
      if (!SameIdentity(it->second.body, body)) continue;
      Result result = it->second.result;
      lock.unlock();
      return result.get();
    }
    pending_.emplace(hash, Pending{body, promise.get_future().share()});
  }
  return CompressAndKeep(hash, body, std::move(promise));
}

std::shared_ptr<const std::string> GzipCache::CompressAndKeep(std::size_t hash,
                                                              const BodyChunks& body,
                                                              std::promise<Gzip> promise) {
  std::shared_ptr<const std::string> gzip;
  try {
    std::string packed = GzipCompress(body);
    if (!packed.empty()) gzip = std::make_shared<const std::string>(std::move(packed));
  } catch (...) {
    // Those waiting fail as this request does; the body is not kept.
    promise.set_exception(std::current_exception());
    Keep(hash, body, nullptr);
    throw;
  }
  promise.set_value(gzip);
  Keep(hash, body, gzip);
  return gzip;
}

// Ends the body's compression under way and keeps its gzip form when there is one that fits.
void GzipCache::Keep(std::size_t hash, const BodyChunks& body,
                     std::shared_ptr<const std::string> gzip) {
  std::lock_guard lock(mu_);
  auto [pending_first, pending_last] = pending_.equal_range(hash);
  for (auto it = pending_first; it != pending_last; ++it) {
    if (!SameIdentity(it->second.body, body)) continue;
    pending_.erase(it);
    break;
  }
  if (!gzip) return;
  const std::size_t size = body.size() + gzip->size();
  if (size > kMaxBytes) return;
  while (!uses_.empty() && (by_hash_.size() >= kMaxBodies || bytes_ + size > kMaxBytes)) {
    // The oldest use names a hash; the slot holding that use goes.
    auto [first, last] = by_hash_.equal_range(uses_.back());
    for (auto it = first; it != last; ++it) {
      if (it->second.use != std::prev(uses_.end())) continue;
      bytes_ -= it->second.body.size() + it->second.gzip->size();
      by_hash_.erase(it);
      break;
    }
    uses_.pop_back();
  }
  uses_.push_front(hash);
  by_hash_.emplace(hash, Slot{body, std::move(gzip), uses_.begin()});
  bytes_ += size;
}

}  // namespace vorel::http
