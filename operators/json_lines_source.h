// The entries of a JSON Lines file as `vorel export` writes it: one object
// per line (entry_json.h); lines holding only blanks are passed over. Reads
// from a stream the caller owns; used by one thread.
#pragma once

#include <istream>
#include <string>

#include "operators/entry_source.h"
#include "operators/stop_request.h"

namespace vorel::operators {

class JsonLinesSource : public EntrySource {
 public:
  explicit JsonLinesSource(std::istream& in, StopRequest stop = {}) : in_(in), stop_(stop) {}
  bool Next(Entry& entry) override;
  std::int64_t line() const override { return line_; }
  std::int64_t bytes_read() const override { return bytes_read_; }

 private:
  std::istream& in_;
  StopRequest stop_;
  std::string text_;
  std::int64_t line_ = 0;
  std::int64_t bytes_read_ = 0;
};

}  // namespace vorel::operators
