// The gzip form of the pages this process sends, made once per distinct
// body and kept (the board's pages change only with the table), so a page
// is compressed once, not once per request. Bounded: the least recently
// used bodies go first. Thread-safe; the compressed texts are shared.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel::http {

class GzipCache {
 public:
  static constexpr std::size_t kMaxBodies = 512;
  static constexpr std::size_t kMaxBytes = 64u << 20;  // bodies and their gzip forms

  // `body` in gzip form (zlib's default level).
  std::shared_ptr<const std::string> Compressed(std::string_view body);

 private:
  struct Slot {
    std::string body;
    std::shared_ptr<const std::string> gzip;
    std::list<std::size_t>::iterator use;
  };

  std::mutex mu_;
  std::unordered_multimap<std::size_t, Slot> by_hash_;  // guarded by mu_
  std::list<std::size_t> uses_;                         // hashes, most recent first
  std::size_t bytes_ = 0;                               // guarded by mu_
};

// Compresses `body` into the gzip format; empty on zlib's failure.
std::string GzipCompress(std::string_view body);

}  // namespace vorel::http
