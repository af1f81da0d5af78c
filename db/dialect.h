// Which SQL an engine connection speaks, for the few statements whose text
// differs between engines (table and trigger definitions, catalogue reads).
// Ordinary statements are written in the SQL every engine takes.
// A plain enumeration; safe anywhere.
#pragma once

namespace vorel::db {

enum class Dialect {
  kSqlite,    // the embedded engine
  kPostgres,  // the database server
};

}  // namespace vorel::db
