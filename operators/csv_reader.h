// Reading CSV records as mdb-export writes them (RFC 4180 with either line
// end): fields separated by commas; a field in double quotes may hold
// commas, line breaks and doubled quotes (one quote each); records end with
// LF or CR LF; empty lines are passed over. Each field says whether it was
// quoted, since an empty unquoted field is how a null is written. Reads
// from a stream the caller owns; used by one thread.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace vorel::operators {

struct CsvField {
  std::string text;
  bool quoted = false;
  bool operator==(const CsvField&) const = default;
};

class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : in_(*in.rdbuf()) {}

  // The next record into `fields`; false at the end of the input. Throws
  // std::invalid_argument for a quote that isn't closed, text after a
  // closing quote, or a quote inside an unquoted field.
  bool Next(std::vector<CsvField>& fields);
  // The line (from 1) that the last record began on.
  std::int64_t line() const { return record_line_; }
  std::int64_t bytes_read() const { return bytes_read_; }

 private:
  int Get();
  std::streambuf& in_;
  std::int64_t next_line_ = 1;  // the line of the next character
  std::int64_t record_line_ = 0;
  std::int64_t bytes_read_ = 0;
};

}  // namespace vorel::operators
