// The entries of a JSON Lines file as `vorel export` writes it: one flat
// object per line (entry_json.h), the entries and then the rows of the
// side tables; lines holding only blanks are passed over. A line is read
// up to kLongestLine bytes and no further, so memory stays bounded
// whatever the file holds. Reads from a stream the caller owns; used by
// one thread.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

#include "operators/entry_json.h"
#include "operators/entry_source.h"
#include "operators/stop_request.h"

namespace vorel::operators {

// Far above what an entry takes (a posted message is held to 30000
// characters, whose markup and escaping grow it a few times).
inline constexpr std::size_t kLongestLine = 4 * 1024 * 1024;

class JsonLinesSource : public EntrySource {
 public:
  explicit JsonLinesSource(std::istream& in, StopRequest stop = {}) : in_(in), stop_(stop) {}
  bool Next(Entry& entry) override;
  bool NextSideRow(store::SideRow& row) override;
  std::int64_t line() const override { return line_; }
  std::int64_t bytes_read() const override { return bytes_read_; }

 private:
  // The next line that holds more than blanks, parsed; nullopt at the end.
  std::optional<ExportLine> NextLine();
  // The next line's text into text_; false at the end of the input.
  bool ReadLine();

  std::istream& in_;
  StopRequest stop_;
  std::string text_;
  std::int64_t line_ = 0;
  std::int64_t bytes_read_ = 0;
  bool entries_ended_ = false;
  std::optional<store::SideRow> first_side_row_;  // the line that ended the entries
};

}  // namespace vorel::operators
