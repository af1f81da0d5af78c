// The message table and its version row as each engine defines them: the
// table `sort` with its indexes, the version table, the triggers that keep
// the version row, the catalogue reads that tell whether those are there,
// and the one save statement that depends on the column kinds. Everything
// else the store sends is common (store/statements.h).
// Constants only; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/db/dialect.h"

namespace vorel::store {

struct TableSchema {
  // The table, then its indexes, each made only where it is missing. Text
  // compares byte by byte, so ORDER1's text order is the board's order.
  std::span<const std::string_view> create_table;
  std::span<const std::string_view> create_version_table;
  // Inserts the version row, rows counted, where there is none.
  std::string_view fill_version_row;
  // 1 when the version table has this build's columns, 0 for an earlier one.
  std::string_view count_current_version_column;
  // How many of create_version_triggers' triggers are there, and working.
  std::string_view count_version_triggers;
  std::span<const std::string_view> drop_version_triggers;
  std::span<const std::string_view> create_version_triggers;
  std::int64_t version_triggers = 0;
  // A save: every row of the poster (NAME, MAIL bound, compared exactly)
  // gets its EXPER read as a whole number, plus 1.
  std::string_view raise_poster_entries;
};

extern const TableSchema kSqliteSchema;
extern const TableSchema kPostgresSchema;

inline const TableSchema& SchemaFor(db::Dialect dialect) {
  return dialect == db::Dialect::kPostgres ? kPostgresSchema : kSqliteSchema;
}

}  // namespace vorel::store
