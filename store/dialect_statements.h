// The statements on the board's tables whose text differs between the
// embedded engine and the database server, one object per engine (the
// tables themselves are made by each engine's schema files, schema_version.h):
// the check's catalogue reads, the bulk insert of an import or copy and the
// copy's renumbering. Every other statement is written in
// the SQL both take (statements.h, side_statements.h). Where an engine has
// nothing to send for a step its statement is empty. Constants; safe from
// any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "db/dialect.h"

namespace vorel::store {

struct DialectStatements {
  // The check: the engine's own integrity check, one line a fault and "ok"
  // when there is none (empty: the server keeps its pages whole itself);
  // the names of the columns of `sort`, in the table's order.
  std::string_view integrity_check;
  std::string_view select_board_columns;
  // Every schema object of the board's database but the engine's own:
  // type ("table", "view", "index", "trigger"; on the server also
  // "function"), name, the table an index or trigger is on (else empty)
  // and its definition as the engine words it, by type, name and table.
  std::string_view select_schema_objects;
  // On the server, a fresh board to compare with is made in a schema of
  // its own, in a transaction that is rolled back: this followed by the
  // schema's name makes it, `use_schema` then makes it current (empty: the
  // embedded engine makes one in a file of its own).
  std::string_view make_schema;
  std::string_view use_schema;

  // Before a long write of many rows (an import, a copy): keeps each
  // statement's journal in memory.
  std::string_view before_bulk_write;
  // A bulk insert's batch of entries, and how its values are bound. With
  // `binds_arrays`, each statement takes one array a column (the entries'
  // values in order); else one "?" a value. Entries a full batch holds:
  // on the server, which takes each column as one array, many, so the
  // ranking's busiest groups are updated fewer times in one transaction,
  // each such update slower than the last; the embedded engine's statement
  // of many rows of values grows dearer a row with its rows (2,048 a
  // statement made an import of 10^4 seven times slower), and its triggers
  // cost the same for each row however many a statement has.
  bool binds_arrays = false;
  std::size_t entries_per_batch = 0;
  // Which of the batch's IDs, and which of its ORDER1s and their parents',
  // the board holds: with arrays the whole statement, else followed by
  // "(?, ?, ...)", one "?" a value.
  std::string_view select_ids_among;
  std::string_view select_keys_among;
  // Entries with every column given, their IDs too, into the rows' own
  // table, each row holding EXPER as of its poster's raises so far: with
  // arrays the whole statement (the rows written in their order), else
  // `insert_entries` followed by `insert_entry_row` once an entry, with
  // ", " between (each row's thirteen values, then NAME and MAIL again).
  std::string_view insert_entries;
  std::string_view insert_entry_row;

  // After rows were copied with their IDs: moves a side table's own
  // numbering past them, "%TABLE" standing for its name (empty: the
  // engine's numbering follows given IDs).
  std::string_view move_numbering_past;
};

extern const DialectStatements kSqliteStatements;
extern const DialectStatements kPostgresStatements;

inline const DialectStatements& StatementsFor(db::Dialect dialect) {
  return dialect == db::Dialect::kPostgres ? kPostgresStatements : kSqliteStatements;
}

}  // namespace vorel::store
