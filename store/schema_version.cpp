/*
 * Reads, works out and raises the version number a board keeps. UpdateSchemaTo does the work: it
 * finds the version, falls back on the layout for a board that keeps none, runs the files in
 * between and writes the number last. It opens no transaction, so undoing a half-done conversion
 * is left to the caller's.
 */
#include "store/schema_version.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "db/database_error.h"
#include "store/earlier_layouts.h"
#include "store/schema_statements.h"
#include "store/statement_runs.h"
#include "store/table_schema.h"

namespace vorel::store {
namespace {

void KeepVersion(db::Connection& db, const TableSchema& schema, std::int64_t version) {
  for (std::string_view statement : schema.clear_version) RunStatement(db, statement);
  RunStatement(db, std::string(schema.write_version) + std::to_string(version));
}

}  // namespace

std::int64_t SchemaVersion(db::Connection& db) {
  const TableSchema& schema = SchemaFor(db.dialect());
  // Looks for the table first, as reading the version from a missing one would fail.
  if (!schema.version_table.empty() && !db.HasTable(schema.version_table)) return 0;
  return ReadWholeNumber(db, schema.read_version);
}

std::int64_t NewestSchemaVersion(db::Dialect dialect) {
  return static_cast<std::int64_t>(SchemaFor(dialect).files.size());
}

void UpdateSchema(db::Connection& db) { UpdateSchemaTo(db, NewestSchemaVersion(db.dialect())); }

std::int64_t LayoutVersion(db::Connection& db) {
  const std::int64_t version = SchemaVersion(db);
  if (version != 0) return version;
  try {
    return EarlierLayoutVersion(db);
  } catch (const db::DatabaseError&) {
    return NewestSchemaVersion(db.dialect());
  }
}

void UpdateSchemaTo(db::Connection& db, std::int64_t target) {
  const TableSchema& schema = SchemaFor(db.dialect());
  const std::int64_t newest = NewestSchemaVersion(db.dialect());
  std::int64_t version = SchemaVersion(db);
  if (version > newest) {
    throw db::DatabaseError("The board's tables are of schema version " + std::to_string(version) +
                            ", newer than this build's " + std::to_string(newest) +
                            "; it was left as it is.");
  }
  const std::int64_t to = std::min(target, newest);
  if (version >= to) return;
  // Capped at `to`, or the count to - version below could go negative and turn into a huge size_t.
  if (version == 0) version = std::min(EarlierLayoutVersion(db), to);
  // File N stands at index N - 1, so the version is also the index of the first file lacking: from
  // 2 to 5, subspan(2, 3) gives files 3, 4 and 5.
  for (const SchemaFile& file : schema.files.subspan(static_cast<std::size_t>(version),
                                                     static_cast<std::size_t>(to - version))) {
    try {
      for (const std::string& statement : SchemaStatements(file.text)) RunStatement(db, statement);
    } catch (const db::DatabaseError& e) {
      // Keeps the message and kind, and puts the file's name before the detail to tell which file
      // failed.
      throw db::DatabaseError(e.what(), std::string(file.name) + ": " + e.detail(), e.kind());
    }
  }
  KeepVersion(db, schema, to);
}

}  // namespace vorel::store
