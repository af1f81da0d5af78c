// The entries of a legacy board's table `sort` as mdb-export writes it:
// a header line of column names (any case, any order; all thirteen
// needed, other columns passed over), then one record per entry. Numbers
// are written bare and an empty unquoted field is a null: ID and ORDER2
// must be there, other number columns and ADDDATE become null, and text
// columns the empty text, as the board's own saves store an empty field
// (mdb-export writes an empty text as it writes a null). ADDDATE is
// converted (base/table_date.h); text must be UTF-8. Reads a stream the caller
// owns; used by one thread.
#pragma once

#include <array>
#include <istream>
#include <vector>

#include "operators/csv_reader.h"
#include "operators/entry_source.h"
#include "operators/stop_request.h"

namespace vorel::operators {

class LegacyCsvSource : public EntrySource {
 public:
  explicit LegacyCsvSource(std::istream& in, StopRequest stop = {})
      : in_(in), reader_(in), stop_(stop) {}
  bool Next(Entry& entry) override;
  std::int64_t line() const override { return reader_.line(); }
  std::int64_t bytes_read() const override { return reader_.bytes_read(); }

 private:
  void ReadHeader();
  Value Convert(const CsvField& field, std::size_t column) const;

  std::istream& in_;
  CsvReader reader_;
  StopRequest stop_;
  bool header_read_ = false;
  std::size_t header_fields_ = 0;
  std::array<std::size_t, kEntryColumns.size()> position_{};  // of each column in a record
  std::vector<CsvField> fields_;
};

}  // namespace vorel::operators
