// Reading a whole board a row at a time, in the board's order (ORDER1, one
// without it first, then ID: the listing's order, which an index of each
// engine gives), so each reply comes after the entry it answers: every
// entry with all thirteen columns (an export, a copy's source), or only
// each entry's keys (the check). Reads through the caller's connection in
// whatever transaction it has begun; one thread. Throws DatabaseError.
#pragma once

#include <cstdint>

#include "db/connection.h"
#include "db/recordset.h"
#include "store/entry_values.h"

namespace vorel::store {

class EveryEntryReader {
 public:
  // REQUIRES: `db` open on a board, outliving this.
  explicit EveryEntryReader(db::Connection& db);
  // The next entry into `entry`; false after the last.
  bool Next(EntryValues& entry);

 private:
  db::Recordset rs_;
  bool started_ = false;
};

// An entry's ID and keys as the table holds them (ORDER1 may be null).
struct EntryKeys {
  std::int64_t id = 0;
  Value order1;
  Value order2;
  Value order3;
};

class EntryKeysReader {
 public:
  // REQUIRES: `db` open on a board, outliving this.
  explicit EntryKeysReader(db::Connection& db);
  // The next entry's keys into `keys`; false after the last.
  bool Next(EntryKeys& keys);

 private:
  db::Recordset rs_;
  bool started_ = false;
};

}  // namespace vorel::store
