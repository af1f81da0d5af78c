#include "operators/board_import.h"

#include <string>

#include "operators/entry_batch.h"
#include "operators/operator_error.h"
#include "store/bulk_insert.h"
#include "store/message_table.h"
#include "store/table_version.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

// The next entry of `source`; when the source finds a line malformed,
// the lines before it are checked first, so that the first bad line is
// the one named.
bool Next(db::Connection& db, EntrySource& source, EntryBatch& batch, Entry& entry) {
  try {
    return source.Next(entry);
  } catch (const ImportError&) {
    batch.Write(db);
    throw;
  }
}

}  // namespace

std::int64_t ImportEntriesWithin(db::Connection& db, EntrySource& source, Progress& progress,
                                 const StopRequest& stop, std::int64_t input_bytes) {
  Entry entry;
  EntryBatch batch;
  std::int64_t stored = 0;
  while (Next(db, source, batch, entry)) {
    batch.Add(db, entry, source.line());
    ++stored;
    if ((stored & 1023) == 0) {
      stop.Check();
      if (input_bytes > 0 && source.bytes_read() > 0) {
        progress.SetTotal(stored * input_bytes / source.bytes_read());
      }
    }
    progress.Advance();
  }
  batch.Write(db);
  stop.Check();
  return stored;
}

std::int64_t ImportEntries(db::Connection& db, EntrySource& source, const ImportOptions& options,
                           Progress& progress, const StopRequest& stop) {
  store::EnsureMessageTable(db);
  store::PrepareBulkWrite(db);
  store::Transaction transaction(db);
  const std::int64_t before = store::CountEntries(db);
  if (before > 0 && !options.append) {
    throw OperatorError("the board already has " + std::to_string(before) +
                        " entries; import into an empty board, or add --append");
  }
  const std::int64_t stored = ImportEntriesWithin(db, source, progress, stop, options.input_bytes);
  transaction.Commit();
  progress.Finish();
  return stored;
}

}  // namespace vorel::operators
