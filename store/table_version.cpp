#include "store/table_version.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

std::optional<TableVersion> CurrentTableVersion(db::Connection& db) {
  // What this thread read last, and the mark taken just before that read:
  // while the mark stays, nothing has committed since, so the row is as read.
  struct LastRead {
    std::string location;
    std::optional<db::CommitMark> mark;
    std::optional<TableVersion> version;
  };
  thread_local LastRead last;
  std::optional<db::CommitMark> mark = db.ReadCommitMark();
  if (mark && last.mark == mark && last.location == db.location()) return last.version;
  last.version = ReadTableVersion(db);
  last.location = db.location();
  last.mark = std::move(mark);
  return last.version;
}

std::int64_t CountEntries(db::Connection& db) { return ReadWholeNumber(db, kCountEntries); }

}  // namespace vorel::store
