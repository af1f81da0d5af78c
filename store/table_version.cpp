#include "store/table_version.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {
namespace {

constexpr auto kVersionTriggers = static_cast<std::int64_t>(std::size(kCreateVersionTriggers));

}  // namespace

void EnsureVersionRow(db::Connection& db) {
  bool had_table = db.HasTable(kVersionTable);
  if (had_table && ReadWholeNumber(db, kCountReplacingColumn) == 0) {
    // Made by an earlier build, whose triggers miss some changes: made afresh.
    for (std::string_view drop : kDropVersionTriggers) RunStatement(db, drop);
    RunStatement(db, kDropVersionTable);
    had_table = false;
  }
  RunStatement(db, kCreateVersionTable);
  if (had_table && ReadWholeNumber(db, kCountVersionTriggers) != kVersionTriggers) {
    RunStatement(db, kDropVersionRow);  // changes went uncounted; count afresh
  }
  RunStatement(db, kFillVersionRow);
  for (std::string_view trigger : kCreateVersionTriggers) RunStatement(db, trigger);
}

std::optional<TableVersion> ReadTableVersion(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectVersion, db);
  if (rs.Eof()) return std::nullopt;
  TableVersion version;
  version.stamp = rs.Fields(0).value().ToInteger().value_or(0);
  version.version = rs.Fields(1).value().ToInteger().value_or(0);
  version.entries = rs.Fields(2).value().ToInteger().value_or(0);
  version.reorders = rs.Fields(3).value().ToInteger().value_or(0);
  return version;
}

std::int64_t CountEntries(db::Connection& db) { return ReadWholeNumber(db, kCountEntries); }

}  // namespace vorel::store
