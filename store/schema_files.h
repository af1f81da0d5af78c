// The numbered SQL files that make a board's tables and bring an older
// board up to date (store/schema/<engine>/NNN_name.sql), embedded in the
// program at build time in the order of their numbers: file N takes a
// board of schema version N - 1 to version N. Constants; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorel::store {

struct SchemaFile {
  std::int64_t number = 0;  // the schema version the file brings a board to
  std::string_view name;    // "003_posters_view.sql"
  std::string_view text;    // statements as store/schema_statements.h splits them
};

extern const std::span<const SchemaFile> kSqliteSchemaFiles;
extern const std::span<const SchemaFile> kPostgresSchemaFiles;

}  // namespace vorel::store
