/*
 * Turns one forward-only query over a board into a series of entries, a row per call.
 */
#include "operators/board_entry_source.h"

namespace vorel::operators {

BoardEntrySource::BoardEntrySource(db::Connection& db) {
  rs_.Open(kSelectEveryEntry, db, db::CursorType::kForwardOnly, db::LockType::kReadOnly);
}

bool BoardEntrySource::Next(Entry& entry) {
  // The recordset opens on its first row, so only later calls step.
  if (read_ > 0) rs_.MoveNext();
  if (rs_.Eof()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) entry[i] = rs_.Fields(static_cast<int>(i)).value();
  ++read_;
  return true;
}

}  // namespace vorel::operators
