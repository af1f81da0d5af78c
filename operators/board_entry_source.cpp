/*
 * Passes on entries from the store's reader and counts them, leaving the count unchanged at the
 * end.
 */
#include "operators/board_entry_source.h"

namespace vorel::operators {

BoardEntrySource::BoardEntrySource(db::Connection& db) : entries_(db) {}

bool BoardEntrySource::Next(Entry& entry) {
  if (!entries_.Next(entry)) return false;
  ++read_;
  return true;
}

}  // namespace vorel::operators
