// The gzip form of the pages this process sends, made once per distinct
// body and kept in the process's kept memory (host/kept_memory.h) beside
// the page it was made from, which it goes with. A body is known by its
// pieces: a shared piece by its address (the entry holds it, so the address
// stays its own), an owned piece by its text. Requests that want a body
// being compressed wait for that one compression. Thread-safe; the
// compressed texts are shared.
#pragma once

#include <future>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/body_chunks.h"
#include "base/kept_memory.h"
#include "base/shared_text.h"

namespace vorel::http {

class GzipCache {
 public:
  explicit GzipCache(KeptMemory& memory = KeptMemory::Process()) : memory_(memory) {}

  // `body` in gzip form (zlib's default level); null on zlib's failure.
  SharedText Compressed(const BodyChunks& body);

 private:
  using Result = std::shared_future<SharedText>;

  SharedText CompressAndKeep(const std::string& key, const BodyChunks& body,
                             std::promise<SharedText> promise);

  KeptMemory& memory_;
  std::mutex mu_;
  std::unordered_map<std::string, Result> pending_;  // bodies being compressed; guarded by mu_
};

// Compresses `body` into the gzip format, piece by piece; empty on zlib's failure.
std::string GzipCompress(const BodyChunks& body);

}  // namespace vorel::http
