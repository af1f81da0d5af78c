// The message table and its version row as each engine defines them. The
// rows live in `sort_entries`, each with the raise count its poster had
// when its EXPER was written; a poster's count of raises is one row of
// `sort_posters`, and `sort` is a view that adds the raises since to every
// row, so a save raises a poster's entries by changing one row. The view is
// writable (its triggers write `sort_entries`), and triggers keep the
// version row and the ranking's groups (`sort_ranking`) for every change,
// whichever tool makes it. The tables are made by the numbered schema files
// (store/schema_files.h); this header: where each engine keeps the schema
// version, the save's raise, and the checks of the triggers and the
// ranking. Constants; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "db/dialect.h"
#include "store/schema_files.h"

namespace vorel::store {

struct TableSchema {
  // The files that make a new board and convert an older one, by number.
  std::span<const SchemaFile> files;
  // The schema version: in the database file's header on the embedded
  // engine, in the one-row table `version_table` on the server (a board
  // without that table keeps none). Read by read_version; kept by the
  // clear_version statements, then write_version followed by the number.
  std::string_view version_table;
  std::string_view read_version;
  std::span<const std::string_view> clear_version;
  std::string_view write_version;
  // A save (each statement with NAME, MAIL bound, compared exactly): every
  // row of the poster gets its EXPER read as a whole number, plus 1, as
  // readers of `sort` see it; only rows that hold no whole number (or one
  // near the ends of the whole numbers) are written.
  std::span<const std::string> raise_poster_entries;
  // Where a count cannot be raised (the server's whole numbers end there,
  // and a table of them refuses the addition): how many of the poster's
  // groups stand at the largest whole number (NAME, MAIL bound twice over).
  // Empty where the engine's addition goes on as a real.
  std::string_view count_posters_at_largest_count;
  // How many of the version row's triggers are there, and working, of
  // version_triggers.
  std::string_view count_version_triggers;
  std::int64_t version_triggers = 0;
  // How many of the view's write triggers (another tool's inserts, updates
  // and deletes through `sort`) are there, and working, of write_triggers.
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
