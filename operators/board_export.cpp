#include "operators/board_export.h"

#include "operators/entry_json.h"
#include "operators/operator_error.h"
#include "store/board_reads.h"
#include "store/table_version.h"

namespace vorel::operators {
namespace {

std::int64_t Export(db::Connection& db, std::ostream& out, Progress& progress,
                    const StopRequest& stop) {
  progress.SetTotal(store::CountEntries(db));
  store::EveryEntryReader entries(db);
  Entry entry;
  std::string line;
  std::int64_t written = 0;
  while (entries.Next(entry)) {
    line = EntryToJson(entry);
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (!out) {
      stop.Check();  // a write cut short by Ctrl-C
      throw OperatorError("cannot write entry " + entry[0].ToText());
    }
    ++written;
    if ((written & 1023) == 0) stop.Check();
    progress.Advance();
  }
  out.flush();
  if (!out) throw OperatorError("cannot write the export");
  return written;
}

}  // namespace

std::int64_t ExportBoard(db::Connection& db, std::ostream& out, Progress& progress,
                         const StopRequest& stop) {
  db.BeginReadTrans();
  try {
    const std::int64_t written = Export(db, out, progress, stop);
    db.RollbackTrans();
    progress.Finish();
    return written;
  } catch (...) {
    db.RollbackTrans();
    throw;
  }
}

}  // namespace vorel::operators
