// Making sure the board's tables are there and of this build's schema
// version (store/schema_version.h): made when a database is first opened
// (store/table_schema.h: the rows, the posters' counts and the view `sort`
// over them, the version row and the side tables), and a board of an
// earlier schema version converted in the same set-up, rows kept as they are (a
// plain `sort` without the thirteen columns is no board: DatabaseError,
// nothing changed). The set-up is a transaction of its own, committed
// before the call returns, so it never shares the fate of a write that
// follows. Page methods call it right after Connection::Open; after the
// first call for a database it costs nothing in this process. Thread-safe.
#pragma once

#include "db/connection.h"

namespace vorel::store {

// REQUIRES: `db` open, no transaction under way on it (the table is known
// to exist only once the set-up has committed). Throws DatabaseError.
void EnsureMessageTable(db::Connection& db);

}  // namespace vorel::store
