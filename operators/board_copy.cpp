#include "operators/board_copy.h"

#include <string>
#include <string_view>
#include <vector>

#include "db/recordset.h"
#include "operators/board_entry_source.h"
#include "operators/board_import.h"
#include "operators/operator_error.h"
#include "store/entry_origins.h"
#include "store/message_table.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

struct SideTable {
  std::string_view name;
  std::string_view columns;
  std::size_t column_count;
  std::string_view what;  // how a refusal names its rows
  std::int64_t CopyReport::*copied;
};

constexpr SideTable kSideTables[] = {
    {"sort_hidden", "ID, REASON, HIDDEN_AT", 3, "hidden entries", &CopyReport::hidden},
    {"sort_ban", "ID, KIND, VALUE, REASON, ADDED, EXPIRES", 6, "bans", &CopyReport::bans},
    {"sort_origin", "ID, ADDRESS, POSTED, PARENT", 4, "entry origins", &CopyReport::origins},
};

Value Scalar(db::Connection& db, const std::string& sql, std::vector<Value> params = {}) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, std::move(params));
  return rs.Eof() ? Value() : rs.Fields(0).value();
}

std::int64_t CountRows(db::Connection& db, std::string_view table) {
  return Scalar(db, "SELECT count(*) FROM " + std::string(table)).AsInteger();
}

void RefuseUsedTarget(db::Connection& to) {
  const std::int64_t entries = CountRows(to, "sort");
  if (entries > 0) {
    throw OperatorError("the target board already has " + std::to_string(entries) +
                        " entries; copy into an empty board");
  }
  for (const SideTable& table : kSideTables) {
    const std::int64_t rows = CountRows(to, table.name);
    if (rows > 0) {
      throw OperatorError("the target board already has " + std::to_string(rows) + " " +
                          std::string(table.what) + "; copy into an empty board");
    }
  }
}

std::int64_t CopySideTable(db::Connection& from, db::Connection& to, const SideTable& table,
                           const StopRequest& stop) {
  std::string insert =
      "INSERT INTO " + std::string(table.name) + " (" + std::string(table.columns) + ") VALUES (?";
  for (std::size_t i = 1; i < table.column_count; ++i) insert += ", ?";
  insert += ")";
  db::Recordset rs;
  rs.Open(
      "SELECT " + std::string(table.columns) + " FROM " + std::string(table.name) + " ORDER BY ID",
      from, db::CursorType::kForwardOnly, db::LockType::kReadOnly);
  std::int64_t copied = 0;
  std::vector<Value> row(table.column_count);
  for (; !rs.Eof(); rs.MoveNext()) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = rs.Fields(static_cast<int>(i)).value();
    db::Recordset put;
    put.Open(insert, to, db::CursorType::kStatic, db::LockType::kOptimistic, -1, row);
    if ((++copied & 1023) == 0) stop.Check();
  }
  return copied;
}

// The bans' own numbering on the server is an identity, which rows given
// their IDs do not move (the entries' is moved by the table's triggers).
void MoveBanNumberingPast(db::Connection& to) {
  if (to.dialect() != db::Dialect::kPostgres) return;  // AUTOINCREMENT follows given IDs
  Scalar(to,
         "SELECT setval(pg_get_serial_sequence('sort_ban', 'id'), max(ID)) FROM sort_ban "
         "HAVING count(*) > 0");
}

void CopyWithin(db::Connection& from, db::Connection& to, CopyReport& report, Progress& progress,
                const StopRequest& stop) {
  if (!from.HasTable("sort")) throw OperatorError(kNoBoardInSource);
  progress.SetTotal(CountRows(from, "sort"));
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
  for (const SideTable& table : kSideTables) {
    if (from.HasTable(table.name)) report.*table.copied = CopySideTable(from, to, table, stop);
  }
  // The likeness hash is worked out anew from the copied entries (a source
  // that kept none has the column missing; one that did gives the same).
  store::FillMissingLikeness(to);
  MoveBanNumberingPast(to);
  stop.Check();
  transaction.Commit();
}

}  // namespace

CopyReport CopyBoard(db::Connection& from, db::Connection& to, Progress& progress,
                     const StopRequest& stop) {
  store::EnsureMessageTable(to);
  // (Each batch of entries' statement journal, as an import's.)
  if (to.dialect() == db::Dialect::kSqlite) to.Execute("PRAGMA temp_store = MEMORY");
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
  report.target_entries = CountRows(to, "sort");
  Progress quiet = Progress::Silent();
  report.check = CheckBoard(to, quiet);  // committed: a stop now would tell a wrong tale
  return report;
}

}  // namespace vorel::operators
