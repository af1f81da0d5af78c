// The schema version of a board, kept in its database: how many of the
// numbered schema files (store/schema_files.h) it has had; an older board
// is converted by the files it lacks, in order, in the set-up transaction.
// Runs on the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>

#include "db/connection.h"
#include "db/dialect.h"

namespace vorel::store {

// The version the board's database keeps; 0 when it keeps none (a board
// made before versions were kept, or no board yet).
std::int64_t SchemaVersion(db::Connection& db);

// The version this build's files bring a board to.
std::int64_t NewestSchemaVersion(db::Dialect dialect);

// Applies every file numbered above the board's version, in order, then
// keeps the newest number. A board that keeps no version is first given
// the one its layout matches (store/earlier_layouts.h). A board at the
// newest version is left as it is; one of a newer version than this build
// knows is refused, unchanged.
// REQUIRES: a write transaction under way on `db`.
void UpdateSchema(db::Connection& db);

// As UpdateSchema, but only as far as `version` (at most the newest):
// a board as this build makes one of that version.
// REQUIRES: a write transaction under way on `db`.
void UpdateSchemaTo(db::Connection& db, std::int64_t version);

// The version whose layout the board's tables have: the one it keeps or,
// keeping none, its layout's (earlier_layouts.h); the newest for a table
// sort that is no board's. Reads only.
std::int64_t LayoutVersion(db::Connection& db);

}  // namespace vorel::store
