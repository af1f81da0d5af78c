// The gzip form of the pages this process sends, made once per distinct
// body and kept in the process's kept memory (base/kept_memory.h) beside
// the page it was made from, which it goes with. A body is known by its
// pieces: a shared piece by its address (the entry holds it, so the address
// stays its own), an owned piece by its text. The form is joined from the
// pieces' compressed forms (http/gzip_pieces.h): shared pieces are
// compressed in units of a few, each kept by its pieces and the shared
// pieces before it that were its dictionary, so a body sharing pieces with
// one sent before compresses only the units its new ones touch.
// Requests that want a body being compressed wait for that one
// compression. Thread-safe; the compressed texts are shared.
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
  // `body` in gzip form from its pieces' compressed forms; empty on zlib's failure.
  std::string CompressByPieces(const BodyChunks& body);

  KeptMemory& memory_;
  std::mutex mu_;
  std::unordered_map<std::string, Result> pending_;  // bodies being compressed; guarded by mu_
};

}  // namespace vorel::http
