// Where an import's entries come from, one at a time with the number of the
// line each begins on: JSON Lines (entry_json.h) or a legacy table's CSV
// (legacy_csv_source.h); after the entries, the rows of the side tables
// that came with them (an export's). Used by the importing thread.
#pragma once

#include <cstdint>

#include "operators/entry_columns.h"
#include "store/side_table_copy.h"

namespace vorel::operators {

class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // The next entry into `entry`; false at the end of the entries. Throws
  // ImportError for a bad line, OperatorError when the input can't be
  // read, and Stopped when a read was cut short by a stop.
  virtual bool Next(Entry& entry) = 0;
  // After Next gave false: the next row of a side table into `row`; false
  // at the end. Throws as Next does (an entry here is a bad line).
  virtual bool NextSideRow(store::SideRow& /*row*/) { return false; }
  // The line the last entry or row began on.
  virtual std::int64_t line() const = 0;
  // Bytes of the input read so far.
  virtual std::int64_t bytes_read() const = 0;
};

}  // namespace vorel::operators
