// The message table and its version row as each engine defines them. The
// rows live in `sort_entries`, each with the raise count its poster had
// when its EXPER was written; a poster's count of raises is one row of
// `sort_posters`, and `sort` is a view that adds the raises since to every
// row, so a save raises a poster's entries by changing one row. The view is
// writable (its triggers write `sort_entries`), and triggers keep the
// version row and the ranking's groups (`sort_ranking`) for every change,
// whichever tool makes it. This header: the statements that make, convert
// and check that layout, and the save's raise. Constants; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db/dialect.h"

namespace vorel::store {

struct TableSchema {
  // A new board: the entries' table, its indexes, the posters' and the
  // ranking's tables, the view `sort` and its triggers. Text compares byte
  // by byte, so ORDER1's text order is the board's order.
  std::span<const std::string> create_table;
  // A board made before the posters' counts were kept, whose `sort` is a
  // plain table: made into the layout above, its rows kept as they are.
  std::span<const std::string> convert_table;
  std::span<const std::string_view> create_version_table;
  // Inserts the version row, rows counted, where there is none.
  std::string_view fill_version_row;
  // 1 when the version table has this build's columns, 0 for an earlier one.
  std::string_view count_current_version_column;
  // How many of create_version_triggers' triggers are there, and working.
  std::string_view count_version_triggers;
  std::span<const std::string_view> drop_version_triggers;
  std::span<const std::string> create_version_triggers;
  std::int64_t version_triggers = 0;
  // A save (NAME, MAIL bound twice over, compared exactly): every row of the
  // poster gets its EXPER read as a whole number, plus 1, as readers of
  // `sort` see it; only rows that hold no whole number are written.
  std::span<const std::string> raise_poster_entries;
  // How many of the thirteen columns an earlier build's plain `sort` has
  // (a table with fewer is none of this system's, and is not converted).
  std::string_view count_earlier_columns;
  // How many of the view's write triggers (another tool's inserts, updates
  // and deletes through `sort`) are there, and working.
  std::string_view count_write_triggers;
  std::int64_t write_triggers = 0;
  // The ranking's groups counted afresh from the rows; how many groups they
  // hold that the rows do not give, or lack.
  std::span<const std::string> recount_ranking;
  std::string_view count_ranking_faults;
};

extern const TableSchema kSqliteSchema;
extern const TableSchema kPostgresSchema;

inline const TableSchema& SchemaFor(db::Dialect dialect) {
  return dialect == db::Dialect::kPostgres ? kPostgresSchema : kSqliteSchema;
}

}  // namespace vorel::store
