// The gzip form of the pages this process sends, made once per distinct
// body and kept (the board's pages change only with the table), so a page
// is compressed once, not once per request. A body is known by its pieces:
// a shared piece by its address (the entry holds it, so the address stays
// its own), an owned piece by its text. Requests that want a body being
// compressed wait for that one compression. Bounded: the least recently
// used bodies go first. Thread-safe; the compressed texts are shared.
#pragma once

#include <cstddef>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/http/body_chunks.h"

namespace vorel::http {

class GzipCache {
 public:
  static constexpr std::size_t kMaxBodies = 512;
  static constexpr std::size_t kMaxBytes = 64u << 20;  // bodies and their gzip forms

  // `body` in gzip form (zlib's default level); null on zlib's failure.
  std::shared_ptr<const std::string> Compressed(const BodyChunks& body);

 private:
  struct Slot {
    BodyChunks body;
    std::shared_ptr<const std::string> gzip;
    std::list<std::size_t>::iterator use;
  };

  using Gzip = std::shared_ptr<const std::string>;
  using Result = std::shared_future<Gzip>;
  // A body one request is compressing now.
  struct Pending {
    BodyChunks body;
    Result result;
  };

  std::shared_ptr<const std::string> CompressAndKeep(std::size_t hash, const BodyChunks& body,
                                                     std::promise<Gzip> promise);
  void Keep(std::size_t hash, const BodyChunks& body, std::shared_ptr<const std::string> gzip);

  std::mutex mu_;
  std::unordered_multimap<std::size_t, Slot> by_hash_;     // guarded by mu_
  std::unordered_multimap<std::size_t, Pending> pending_;  // guarded by mu_
  std::list<std::size_t> uses_;                            // hashes, most recent first
  std::size_t bytes_ = 0;                                  // guarded by mu_
};

// Compresses `body` into the gzip format, piece by piece; empty on zlib's failure.
std::string GzipCompress(const BodyChunks& body);

}  // namespace vorel::http
