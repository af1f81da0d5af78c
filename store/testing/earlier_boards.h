// For the store's tests: boards as earlier builds left them, before the
// schema version was kept. An earlier board of layout N has the tables of
// schema version N (the numbered schema files up to N, no version kept)
// and the rows of its fixture, store/testing/earlier_boards/<engine>/NNN_*.sql
// (embedded in the test at build time). Header-only; the test's thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "db/connection.h"
#include "db/recordset.h"
#include "store/schema_files.h"
#include "store/schema_statements.h"
#include "store/table_schema.h"

namespace vorel::store::testing {

extern const std::span<const SchemaFile> kSqliteEarlierBoards;
extern const std::span<const SchemaFile> kPostgresEarlierBoards;

inline std::span<const SchemaFile> EarlierBoards(db::Dialect engine) {
  return engine == db::Dialect::kPostgres ? kPostgresEarlierBoards : kSqliteEarlierBoards;
}

inline void RunFile(db::Connection& db, std::string_view text) {
  for (const std::string& statement : SchemaStatements(text)) {
    db::Recordset rs;
    rs.Open(statement, db, db::CursorType::kStatic, db::LockType::kOptimistic);
  }
}

// The tables of schema version `version`, without rows, as the build that
// made them left them (keeping no version).
inline void MakeEarlierTables(db::Connection& db, std::int64_t version) {
  for (const SchemaFile& file : SchemaFor(db.dialect()).files.first(version)) RunFile(db, file.text);
}

// The board of `fixture`: its layout's tables, then its rows.
inline void MakeEarlierBoard(db::Connection& db, const SchemaFile& fixture) {
  MakeEarlierTables(db, fixture.number);
  RunFile(db, fixture.text);
}

}  // namespace vorel::store::testing
