#include "host/http/gzip_cache.h"

#include <zlib.h>

#include <functional>
#include <utility>

namespace vorel::http {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // deflate with the gzip header and trailer
constexpr int kMemoryLevel = 8;

}  // namespace

std::string GzipCompress(std::string_view body) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(body.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  stream.avail_in = static_cast<uInt>(body.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != Z_STREAM_END) return {};
  return out;
}

std::shared_ptr<const std::string> GzipCache::Compressed(std::string_view body) {
  const std::size_t hash = std::hash<std::string_view>()(body);
  {
    std::lock_guard lock(mu_);
    auto [first, last] = by_hash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (it->second.body != body) continue;
      uses_.splice(uses_.begin(), uses_, it->second.use);
      return it->second.gzip;
    }
  }
  auto gzip = std::make_shared<const std::string>(GzipCompress(body));
  if (gzip->empty()) return nullptr;
  const std::size_t size = body.size() + gzip->size();
  if (size > kMaxBytes) return gzip;
  std::lock_guard lock(mu_);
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
  by_hash_.emplace(hash, Slot{std::string(body), gzip, uses_.begin()});
  bytes_ += size;
  return gzip;
}

}  // namespace vorel::http
