// Entries read for the board but not yet in it, checked and put in many at
// a time: a few lookups and one insert a batch, so that a long import moves
// the version row and the ranking once a batch rather than once an entry.
// Each entry is checked against the board and the lines before it, in the
// order read. One import's, on its thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "operators/entry_columns.h"

namespace vorel::operators {

class EntryBatch {
 public:
  // Holds `entry`, read from `line`; writes the batch when it holds as many
  // as the store puts in one statement (store/bulk_insert.h). Throws as
  // Write does.
  void Add(db::Connection& db, const Entry& entry, std::int64_t line);
  // Checks what it holds and writes it. Throws ImportError naming the
  // first bad line (nothing written), DatabaseError.
  void Write(db::Connection& db);

 private:
  std::vector<Entry> entries_;
  std::vector<std::int64_t> lines_;
};

}  // namespace vorel::operators
