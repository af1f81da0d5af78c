/*
 * Writes many entries with few statements and asks which of many IDs or keys a board already has.
 * Engines differ in how they take the values: one that binds arrays gets one array a column under
 * a fixed statement, the other gets a statement with a placeholder for each value, built to fit
 * the number of rows. StatementsFor picks the way, and callers size their batches by
 * EntriesPerBatch.
 */
#include "store/bulk_insert.h"

#include <string_view>
#include <utility>

#include "db/postgres_array.h"
#include "db/recordset.h"
#include "store/dialect_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

// For 3 it gives "(?, ?, ?)". For 0 it would still give one placeholder, so InBoard returns early
// on an empty list.
std::string Placeholders(std::size_t count) {
  std::string out = "(?";
  for (std::size_t i = 1; i < count; ++i) out += ", ?";
  return out + ")";
}

// The values as the statement takes them: one array, or one "?" each.
std::unordered_set<std::string> InBoard(db::Connection& db, std::string_view select_among,
                                        std::vector<Value> values) {
  std::unordered_set<std::string> found;
  if (values.empty()) return found;
  const DialectStatements& statements = StatementsFor(db.dialect());
  std::string sql(select_among);
  if (statements.binds_arrays) {
    values = {Value(db::PostgresArray(values))};
  } else {
    sql += Placeholders(values.size());
  }
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kForwardOnly, db::LockType::kReadOnly, -1, std::move(values));
  // The set holds the found values as text, whatever their type in the table, so callers must look
  // them up as text.
  for (; !rs.Eof(); rs.MoveNext()) found.insert(rs.Fields(0).value().ToText());
  return found;
}

std::string InsertRows(const DialectStatements& statements, std::size_t entries) {
  std::string sql(statements.insert_entries);
  for (std::size_t i = 0; i < entries; ++i) {
    if (i > 0) sql += ", ";
    sql += statements.insert_entry_row;
  }
  return sql;
}

}  // namespace

void PrepareBulkWrite(db::Connection& db) {
  const std::string_view statement = StatementsFor(db.dialect()).before_bulk_write;
  if (!statement.empty()) db.Execute(statement);
}

std::size_t EntriesPerBatch(db::Connection& db) {
  return StatementsFor(db.dialect()).entries_per_batch;
}

std::unordered_set<std::string> IdsInBoard(db::Connection& db, std::vector<Value> ids) {
  return InBoard(db, StatementsFor(db.dialect()).select_ids_among, std::move(ids));
}

std::unordered_set<std::string> KeysInBoard(db::Connection& db, std::vector<Value> keys) {
  return InBoard(db, StatementsFor(db.dialect()).select_keys_among, std::move(keys));
}

void InsertEntries(db::Connection& db, std::span<const EntryValues> entries) {
  const DialectStatements& statements = StatementsFor(db.dialect());
  std::vector<Value> values;
  if (statements.binds_arrays) {
    // Turns rows into columns: array c holds column c of each entry, in the order of the entries,
    // so position i in all the arrays is the same entry. The buffer is reused, each pass
    // overwriting every element.
    std::vector<Value> column(entries.size());
    for (std::size_t c = 0; c < sort_column::kCount; ++c) {
      for (std::size_t i = 0; i < entries.size(); ++i) column[i] = entries[i][c];
      values.push_back(Value(db::PostgresArray(column)));
    }
    RunStatement(db, statements.insert_entries, std::move(values));
    return;
  }
  // A full batch's statement is made once (the embedded engine's: the one
  // engine that takes a "?" a value).
  static const std::string kFull =
      InsertRows(kSqliteStatements, kSqliteStatements.entries_per_batch);
  // The ready-made text fits one engine and one size: a shorter last batch needs fewer rows, so
  // its statement is built for it.
  const bool full =
      &statements == &kSqliteStatements && entries.size() == statements.entries_per_batch;
  const std::string part = full ? std::string() : InsertRows(statements, entries.size());
  values.reserve(entries.size() * (sort_column::kCount + 2));
  for (const EntryValues& entry : entries) {
    values.insert(values.end(), entry.begin(), entry.end());
    // Name and mail are bound a second time after each entry's columns, hence the + 2 in the
    // reservation; the order must follow the placeholders of insert_entry_row, or the values of
    // later rows would shift.
    values.push_back(entry[sort_column::kName]);
    values.push_back(entry[sort_column::kMail]);
  }
  RunStatement(db, full ? kFull : part, std::move(values));
}

}  // namespace vorel::store
