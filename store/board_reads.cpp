/*
 * Walks a whole board through a forward-only, read-only recordset, one row a call, so a caller
 * never holds more than the current entry. Both readers open their query when constructed and
 * share Advance for stepping.
 */
#include "store/board_reads.h"

#include "store/statements.h"

namespace vorel::store {
namespace {

// Moves to the next row, the first on the first call; false past the last.
bool Advance(db::Recordset& rs, bool& started) {
  // An opened recordset already stands on its first row; moving on the first call would skip that
  // entry.
  if (started) rs.MoveNext();
  started = true;
  return !rs.Eof();
}

}  // namespace

EveryEntryReader::EveryEntryReader(db::Connection& db) {
  rs_.Open(kSelectEveryEntry, db, db::CursorType::kForwardOnly, db::LockType::kReadOnly);
}

bool EveryEntryReader::Next(EntryValues& entry) {
  if (!Advance(rs_, started_)) return false;
  // Column i lands in entry[i], so the query must list its columns in the order of EntryValues.
  for (std::size_t i = 0; i < entry.size(); ++i) entry[i] = rs_.Fields(static_cast<int>(i)).value();
  return true;
}

EntryKeysReader::EntryKeysReader(db::Connection& db) {
  rs_.Open(kSelectEveryEntryKeys, db, db::CursorType::kForwardOnly, db::LockType::kReadOnly);
}

bool EntryKeysReader::Next(EntryKeys& keys) {
  if (!Advance(rs_, started_)) return false;
  keys.id = rs_.Fields(0).value().ToInteger().value_or(0);
  keys.order1 = rs_.Fields(1).value();
  keys.order2 = rs_.Fields(2).value();
  keys.order3 = rs_.Fields(3).value();
  return true;
}

}  // namespace vorel::store
