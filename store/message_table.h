// Making sure the message table `sort` exists: created with its indexes
// when a database is first opened; a table that exists is not touched, but
// gets its version row (store/table_version.h) when it has none. Page
// methods call it right after Connection::Open; after the first call for a
// database it costs nothing in this process. Thread-safe.
#pragma once

#include "host/db/connection.h"

namespace vorel::store {

// REQUIRES: `db` open. Throws DatabaseError.
void EnsureMessageTable(db::Connection& db);

}  // namespace vorel::store
