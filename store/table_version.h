// The message table's version row: which state of `sort` a reader sees, so
// that what was worked out from the table (a rendered board page) can be
// kept until the table changes, also across processes sharing the file.
// EnsureVersionRow runs inside the table's set-up transaction; the reads
// run on the caller's connection and thread.
#pragma once

#include <cstdint>
#include <optional>

#include "base/arrival_cache.h"
#include "db/connection.h"

namespace vorel::store {

struct TableVersion {
  std::int64_t stamp = 0;     // tells this database from one made afresh at its place
  std::int64_t version = 0;   // grows with every insert, update and delete
  std::int64_t entries = 0;   // rows of `sort`
  std::int64_t reorders = 0;  // grows with every delete and every new ORDER1 or ID

  bool operator==(const TableVersion&) const = default;
};

// Creates the version row and its triggers where they are missing; a row
// whose triggers were missing is made afresh (new stamp, rows counted), and
// the ranking's groups the triggers keep are counted again from the rows.
// REQUIRES: a write transaction under way on `db`. Throws DatabaseError.
void EnsureVersionRow(db::Connection& db);

// The version row, or nullopt when it has been removed: inside a read
// transaction, the one that transaction sees; outside one, the one last
// committed by any connection of any process. Throws DatabaseError.
std::optional<TableVersion> ReadTableVersion(db::Connection& db);

// The version row for a request: what an earlier read of `db`'s database on
// this thread found, when `reuse` lets that read serve (it began after the
// request arrived), or else read afresh as outside a transaction. Every
// commit made before the request arrived is in it. With no request
// (`reuse.answering` 0) it is always read afresh.
// REQUIRES: no transaction under way on `db`. Throws DatabaseError.
std::optional<TableVersion> ReadTableVersionForRequest(db::Connection& db, ReadReuse reuse);

// Counts the rows of `sort` one by one. Throws DatabaseError.
std::int64_t CountEntries(db::Connection& db);

}  // namespace vorel::store
