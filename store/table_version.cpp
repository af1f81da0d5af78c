#include "store/table_version.h"

#include <string>
#include <string_view>

#include "host/db/recordset.h"
#include "store/statements.h"

namespace vorel::store {
namespace {

constexpr std::int64_t kVersionTriggers = 4;

void Run(db::Connection& db, std::string_view statement) {
  db::Recordset rs;
  rs.Open(statement, db, db::CursorType::kStatic, db::LockType::kOptimistic);
}

std::int64_t ReadCount(db::Connection& db, std::string_view statement) {
  db::Recordset rs;
  rs.Open(statement, db, db::CursorType::kKeyset, db::LockType::kReadOnly);
  return rs.Fields(0).value().ToInteger().value_or(0);
}

}  // namespace

void EnsureVersionRow(db::Connection& db) {
  bool had_table = db.HasTable(kVersionTable);
  if (had_table && ReadCount(db, kCountReordersColumn) == 0) {
    // Made by an earlier build, whose triggers don't count reorders: made afresh.
    for (std::string_view drop : kDropVersionTriggers) Run(db, drop);
    Run(db, kDropVersionTable);
    had_table = false;
  }
  Run(db, kCreateVersionTable);
  if (had_table && ReadCount(db, kCountVersionTriggers) != kVersionTriggers) {
    Run(db, kDropVersionRow);  // changes went uncounted; count afresh
  }
  Run(db, kFillVersionRow);
  for (std::string_view trigger : {kCreateInsertTrigger, kCreateUpdateTrigger,
                                   kCreateReorderTrigger, kCreateDeleteTrigger}) {
    Run(db, trigger);
  }
}

std::optional<TableVersion> ReadTableVersion(db::Connection& db) {
  db::Recordset rs;
  rs.Open(kSelectVersion, db, db::CursorType::kKeyset, db::LockType::kReadOnly);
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
    db::CommitMark mark;
    std::optional<TableVersion> version;
  };
  thread_local LastRead last;
  const std::optional<db::CommitMark> mark = db.ReadCommitMark();
  if (mark && !last.location.empty() && last.mark == *mark && last.location == db.location()) {
    return last.version;
  }
  std::optional<TableVersion> version = ReadTableVersion(db);
  if (mark) {
    last.location = db.location();
    last.mark = *mark;
    last.version = version;
  } else {
    last.location.clear();
  }
  return version;
}

std::int64_t CountEntries(db::Connection& db) { return ReadCount(db, kCountEntries); }

}  // namespace vorel::store
