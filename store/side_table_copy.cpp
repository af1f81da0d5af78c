/*
 * Reads, writes and copies side table rows with SQL built from the column lists below. SideColumns
 * sets the order of the SELECT, the INSERT and a SideRow's values alike, so a row from
 * SideRowReader can go unchanged to InsertSideRow on another connection. IDs are kept as they are,
 * so MoveNumberingPast belongs after the last insert.
 */
#include "store/side_table_copy.h"

#include <string>

#include "store/dialect_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

constexpr SideColumn kHiddenColumns[] = {{"ID"}, {"REASON", true}, {"HIDDEN_AT"}};
constexpr SideColumn kBanColumns[] = {{"ID"},           {"KIND", true}, {"VALUE", true},
                                      {"REASON", true}, {"ADDED"},      {"EXPIRES", false, true}};
// LIKENESS is left out, so kSelectOriginsWithoutLikeness can pick out the copied rows.
constexpr SideColumn kOriginColumns[] = {
    {"ID"}, {"ADDRESS", true}, {"POSTED"}, {"PARENT", false, true}};
constexpr SideColumn kModeratorColumns[] = {
    {"ID"}, {"NAME", true}, {"PASSWORD_HASH", true}, {"ADDED"}};
constexpr SideColumn kModerationLogColumns[] = {{"ID"},          {"AT"},          {"WHO", true},
                                                {"ACTION", true}, {"TARGET", true}, {"REASON", true}};

std::string ColumnList(SideTable table) {
  std::string list;
  for (const SideColumn& column : SideColumns(table)) {
    list += (list.empty() ? "" : ", ") + std::string(column.name);
  }
  return list;
}

}  // namespace

std::string_view SideTableName(SideTable table) {
  switch (table) {
    case SideTable::kHidden:
      return "sort_hidden";
    case SideTable::kBans:
      return "sort_ban";
    case SideTable::kOrigins:
      return "sort_origin";
    case SideTable::kModerators:
      return "sort_moderator";
    case SideTable::kModerationLog:
      return "sort_moderation_log";
  }
  return {};
}

std::optional<SideTable> SideTableNamed(std::string_view name) {
  for (SideTable table : kSideTables) {
    if (SideTableName(table) == name) return table;
  }
  return std::nullopt;
}

std::span<const SideColumn> SideColumns(SideTable table) {
  switch (table) {
    case SideTable::kHidden:
      return kHiddenColumns;
    case SideTable::kBans:
      return kBanColumns;
    case SideTable::kOrigins:
      return kOriginColumns;
    case SideTable::kModerators:
      return kModeratorColumns;
    case SideTable::kModerationLog:
      return kModerationLogColumns;
  }
  return {};
}

SideRowReader::SideRowReader(db::Connection& db, SideTable table) : table_(table) {
  const std::string_view name = SideTableName(table);
  // Without the table `open_` stays false and Next ends at once, so copying from such a database
  // gives 0 rows rather than an error.
  if (!db.HasTable(name)) return;
  rs_.Open("SELECT " + ColumnList(table) + " FROM " + std::string(name) + " ORDER BY ID", db,
           db::CursorType::kForwardOnly, db::LockType::kReadOnly);
  open_ = true;
}

bool SideRowReader::Next(SideRow& row) {
  if (!open_) return false;
  // An opened recordset already stands on its first row, so moving on the first call would lose
  // that row.
  if (started_) rs_.MoveNext();
  started_ = true;
  if (rs_.Eof()) return false;
  row.table = table_;
  row.values.resize(SideColumns(table_).size());
  for (std::size_t i = 0; i < row.values.size(); ++i) {
    // Fields are taken by position, which matches because ColumnList built the SELECT from the
    // same columns.
    row.values[i] = rs_.Fields(static_cast<int>(i)).value();
  }
  return true;
}

void InsertSideRow(db::Connection& db, const SideRow& row) {
  // The first "?" is written here, so the loop starts at 1: three values give "(?, ?, ?)".
  // `row.values` must hold one value for each of the table's columns.
  std::string insert = "INSERT INTO " + std::string(SideTableName(row.table)) + " (" +
                       ColumnList(row.table) + ") VALUES (?";
  for (std::size_t i = 1; i < row.values.size(); ++i) insert += ", ?";
  insert += ")";
  RunStatement(db, insert, row.values);
}

bool SideRowTaken(db::Connection& db, SideTable table, std::int64_t id) {
  return ReadWholeNumber(
             db, "SELECT count(*) FROM " + std::string(SideTableName(table)) + " WHERE ID = ?",
             {Value(id)}) > 0;
}

std::int64_t CountSideRows(db::Connection& db, SideTable table) {
  return ReadWholeNumber(db, "SELECT count(*) FROM " + std::string(SideTableName(table)));
}

std::int64_t CopySideRows(db::Connection& from, db::Connection& to, SideTable table,
                          const std::function<void()>& every_1024_rows) {
  SideRowReader rows(from, table);
  std::int64_t copied = 0;
  for (SideRow row; rows.Next(row);) {
    InsertSideRow(to, row);
    // The low ten bits are zero at 1024, 2048 and so on, so a table of 1000 rows never makes the
    // call. If it throws, the rows inserted so far are left to the caller's transaction.
    if ((++copied & 1023) == 0) every_1024_rows();
  }
  return copied;
}

void MoveNumberingPast(db::Connection& to) {
  const std::string_view statement = StatementsFor(to.dialect()).move_numbering_past;
  if (statement.empty()) return;
  // Hidden entries and origins are absent because their rows take the entry's ID, while
  // kInsertBan, for one, lets the database number the row.
  for (const SideTable table : {SideTable::kBans, SideTable::kModerators, SideTable::kModerationLog}) {
    std::string named(statement);
    // The search restarts from the beginning after each replacement and ends because no table name
    // contains "%TABLE", whose length is the 6 below.
    for (std::size_t at; (at = named.find("%TABLE")) != std::string::npos;) {
      named.replace(at, 6, SideTableName(table));
    }
    if (to.HasTable(SideTableName(table))) ReadWholeNumber(to, named);
  }
}

}  // namespace vorel::store
