#include "operators/board_copy.h"

#include <string>
#include <string_view>
#include <vector>

#include "operators/board_entry_source.h"
#include "operators/board_import.h"
#include "operators/operator_error.h"
#include "store/bulk_insert.h"
#include "store/entry_origins.h"
#include "store/message_table.h"
#include "store/side_table_copy.h"
#include "store/table_version.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

// How a refusal names each side table's rows, and where the copy counts them.
struct SideRows {
  store::SideTable table;
  std::string_view what;
  std::int64_t CopyReport::*copied;
};

constexpr SideRows kSideRows[] = {
    {store::SideTable::kHidden, "hidden entries", &CopyReport::hidden},
    {store::SideTable::kBans, "bans", &CopyReport::bans},
    {store::SideTable::kOrigins, "entry origins", &CopyReport::origins},
    {store::SideTable::kModerators, "moderators", &CopyReport::moderators},
    {store::SideTable::kModerationLog, "moderation log records", &CopyReport::moderation_log},
};

void RefuseUsedTarget(db::Connection& to) {
  const std::int64_t entries = store::CountEntries(to);
  if (entries > 0) {
    throw OperatorError("the target board already has " + std::to_string(entries) +
                        " entries; copy into an empty board");
  }
  for (const SideRows& side : kSideRows) {
    const std::int64_t rows = store::CountSideRows(to, side.table);
    if (rows > 0) {
      throw OperatorError("the target board already has " + std::to_string(rows) + " " +
                          std::string(side.what) + "; copy into an empty board");
    }
  }
}

void CopyWithin(db::Connection& from, db::Connection& to, CopyReport& report, Progress& progress,
                const StopRequest& stop) {
  if (!from.HasTable("sort")) throw OperatorError(kNoBoardInSource);
  progress.SetTotal(store::CountEntries(from));
  store::Transaction transaction(to);
  RefuseUsedTarget(to);
  BoardEntrySource entries(from);
  try {
    report.entries = ImportEntriesWithin(to, entries, progress, stop);
  } catch (const ImportError& e) {  // its "line N" is the Nth entry in the board's order
    const std::string what = e.what();
    throw OperatorError("the source's entry " + std::to_string(e.line()) +
                        " in the board's order: " + what.substr(what.find(": ") + 2));
  }
  for (const SideRows& side : kSideRows) {
    report.*side.copied = store::CopySideRows(from, to, side.table, [&] { stop.Check(); });
  }
  // The likeness hash is worked out anew from the copied entries (a source
  // that kept none has the column missing; one that did gives the same).
  store::FillMissingLikeness(to);
  store::MoveNumberingPast(to);
  stop.Check();
  transaction.Commit();
}

}  // namespace

CopyReport CopyBoard(db::Connection& from, db::Connection& to, Progress& progress,
                     const StopRequest& stop) {
  store::EnsureMessageTable(to);
  // (Each batch of entries' statement journal, as an import's.)
  store::PrepareBulkWrite(to);
  CopyReport report;
  from.BeginReadTrans();
  try {
    CopyWithin(from, to, report, progress, stop);
    from.RollbackTrans();
  } catch (...) {
    from.RollbackTrans();
    throw;
  }
  progress.Finish();
  report.target_entries = store::CountEntries(to);
  Progress quiet = Progress::Silent();
  report.check = CheckBoard(to, quiet);  // committed: a stop now would tell a wrong tale
  return report;
}

}  // namespace vorel::operators
