/*
 * Turns entries and side rows into JSON lines and counts them as they are written. ExportBoard
 * holds the read transaction and rolls it back on success and on failure, having changed nothing.
 * Export runs inside it, entries first, and hands its lines to WriteLine, which turns a failed
 * write into an exception.
 */
#include "operators/board_export.h"

#include "operators/entry_json.h"
#include "operators/operator_error.h"
#include "store/board_reads.h"
#include "store/side_table_copy.h"
#include "store/table_version.h"

namespace vorel::operators {
namespace {

// Writes `line` and a newline; `what` names it when the write fails.
void WriteLine(std::ostream& out, std::string& line, const StopRequest& stop,
               const std::string& what) {
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  if (!out) {
    // Asked first, so that a stop ends as Stopped and not as a write error.
    stop.Check();  // a write cut short by Ctrl-C
    throw OperatorError("cannot write " + what);
  }
}

BoardRows Export(db::Connection& db, std::ostream& out, Progress& progress,
                 const StopRequest& stop) {
  progress.SetTotal(store::CountEntries(db));
  store::EveryEntryReader entries(db);
  BoardRows rows;
  Entry entry;
  std::string line;
  while (entries.Next(entry)) {
    line = EntryToJson(entry);
    WriteLine(out, line, stop, "entry " + entry[0].ToText());
    // True at every 1024th entry: 1100 entries ask once, 1000 never.
    if ((++rows.entries & 1023) == 0) stop.Check();
    progress.Advance();
  }
  for (const store::SideTable table : store::kSideTables) {
    store::SideRowReader side(db, table);
    for (store::SideRow row; side.Next(row);) {
      line = SideRowToJson(row);
      WriteLine(out, line, stop, "the rows of " + std::string(store::SideTableName(table)));
      if ((++rows.of(table) & 1023) == 0) stop.Check();
    }
  }
  // Buffered output may fail only here; unchecked, a cut file would pass for whole.
  out.flush();
  if (!out) throw OperatorError("cannot write the export");
  return rows;
}

}  // namespace

BoardRows ExportBoard(db::Connection& db, std::ostream& out, Progress& progress,
                      const StopRequest& stop) {
  db.BeginReadTrans();
  try {
    const BoardRows rows = Export(db, out, progress, stop);
    db.RollbackTrans();
    progress.Finish();
    return rows;
  } catch (...) {
    db.RollbackTrans();
    throw;
  }
}

}  // namespace vorel::operators
