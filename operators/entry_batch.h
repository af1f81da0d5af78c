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
  // Entries a full batch holds on `engine`. On the server, which takes
  // each column as one array, many: the fewer the batches, the fewer times
  // the ranking's busiest groups are updated in the import's one
  // transaction, each such update slower than the last. The embedded
  // engine's statement of many rows of values grows dearer a row with its
  // rows (2,048 a statement made an import of 10^4 seven times slower), and
  // its triggers cost the same for each row however many a statement has.
  static std::size_t EntriesFor(db::Dialect engine) {
    return engine == db::Dialect::kPostgres ? 16384 : 64;
  }

  // Holds `entry`, read from `line`; writes the batch when it is full.
  // Throws as Write does.
  void Add(db::Connection& db, const Entry& entry, std::int64_t line);
  // Checks what it holds and writes it. Throws ImportError naming the
  // first bad line (nothing written), DatabaseError.
  void Write(db::Connection& db);

 private:
  std::vector<Entry> entries_;
  std::vector<std::int64_t> lines_;
};

}  // namespace vorel::operators
