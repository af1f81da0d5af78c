#include "store/table_version.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/request_arrival.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/table_schema.h"

namespace vorel::store {

void EnsureVersionRow(db::Connection& db) {
  const TableSchema& schema = SchemaFor(db.dialect());
  bool had_table = db.HasTable(kVersionTable);
  if (had_table && ReadWholeNumber(db, schema.count_current_version_column) == 0) {
    // Made by an earlier build, whose triggers miss some changes: made afresh.
    for (std::string_view drop : schema.drop_version_triggers) RunStatement(db, drop);
    RunStatement(db, kDropVersionTable);
    had_table = false;
  }
  for (std::string_view create : schema.create_version_table) RunStatement(db, create);
  const bool triggers_whole =
      ReadWholeNumber(db, schema.count_version_triggers) == schema.version_triggers;
  if (had_table && !triggers_whole) {
    RunStatement(db, kDropVersionRow);  // changes went uncounted; count afresh
  }
  RunStatement(db, schema.fill_version_row);
  if (!triggers_whole) {
    for (std::string_view trigger : schema.create_version_triggers) RunStatement(db, trigger);
    // Changes made while they were missing left the ranking's groups behind.
    for (std::string_view recount : schema.recount_ranking) RunStatement(db, recount);
  }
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

namespace {

// The last version read on this thread that may serve later requests, for
// one database. Plain data, so that the module keeping it can be unloaded
// while the thread lives on; a longer location is read afresh every time.
struct LastVersionRead {
  ArrivalTicket began_after = 0;  // the last ticket drawn when it began; 0: none
  std::optional<TableVersion> version;
  std::size_t location_size = 0;
  char location[512];

  bool Serves(std::string_view at, ArrivalTicket ticket) const {
    return began_after != 0 && ticket <= began_after &&
           std::string_view(location, location_size) == at;
  }
};
thread_local LastVersionRead last_read;

}  // namespace

std::optional<TableVersion> ReadTableVersionForRequest(db::Connection& db) {
  const ArrivalTicket ticket = AnsweredTicket();
  const std::string& location = db.location();
  if (ticket == 0 || location.size() > sizeof last_read.location) return ReadTableVersion(db);
  if (last_read.Serves(location, ticket)) return last_read.version;
  const ArrivalTicket began_after = LastArrivalTicket();
  last_read.began_after = 0;  // while the read is under way, or when it fails
  std::optional<TableVersion> version = ReadTableVersion(db);
  std::copy(location.begin(), location.end(), last_read.location);
  last_read.location_size = location.size();
  last_read.version = version;
  last_read.began_after = began_after;
  return version;
}

std::int64_t CountEntries(db::Connection& db) { return ReadWholeNumber(db, kCountEntries); }

}  // namespace vorel::store
