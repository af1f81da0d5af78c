/*
 * Reads the feed's rows in the order their statement gives them; the largest ID comes from a
 * statement of its own, so it does not depend on those rows.
 */
#include "store/newest_entries.h"

#include "store/message_row_reading.h"
#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {

std::vector<MessageRow> ReadNewestEntries(db::Connection& db, std::int64_t count) {
  db::Recordset rs;
  OpenForReading(rs, kSelectNewestEntries, db, {Value(count)});
  std::vector<MessageRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) rows.push_back(ReadMessageRow(rs));
  return rows;
}

std::int64_t NewestEntryId(db::Connection& db) { return ReadWholeNumber(db, kSelectLargestId); }

}  // namespace vorel::store
