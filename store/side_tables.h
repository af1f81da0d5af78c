// Making the board's side tables (entry origins, bans, hidden entries; see
// side_statements.h) where they are missing, with their indexes and the
// hidden table's version triggers. Part of the message table's set-up,
// for new and older databases alike. Runs on the caller's connection.
#pragma once

#include "db/connection.h"

namespace vorel::store {

// REQUIRES: a write transaction under way on `db`, the version row made.
// Throws DatabaseError.
void EnsureSideTables(db::Connection& db);

}  // namespace vorel::store
