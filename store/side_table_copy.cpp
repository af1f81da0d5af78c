#include "store/side_table_copy.h"

#include <string>
#include <string_view>
#include <vector>

#include "store/dialect_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

struct Columns {
  std::string_view table;
  std::string_view columns;
  std::size_t count;
};

Columns ColumnsOf(SideTable table) {
  switch (table) {
    case SideTable::kHidden:
      return {"sort_hidden", "ID, REASON, HIDDEN_AT", 3};
    case SideTable::kBans:
      return {"sort_ban", "ID, KIND, VALUE, REASON, ADDED, EXPIRES", 6};
    case SideTable::kOrigins:
      return {"sort_origin", "ID, ADDRESS, POSTED, PARENT", 4};
  }
  return {};
}

}  // namespace

std::int64_t CountSideRows(db::Connection& db, SideTable table) {
  return ReadWholeNumber(db, "SELECT count(*) FROM " + std::string(ColumnsOf(table).table));
}

std::int64_t CopySideRows(db::Connection& from, db::Connection& to, SideTable table,
                          const std::function<void()>& every_1024_rows) {
  const Columns side = ColumnsOf(table);
  if (!from.HasTable(side.table)) return 0;
  std::string insert =
      "INSERT INTO " + std::string(side.table) + " (" + std::string(side.columns) + ") VALUES (?";
  for (std::size_t i = 1; i < side.count; ++i) insert += ", ?";
  insert += ")";
  db::Recordset rs;
  rs.Open(
      "SELECT " + std::string(side.columns) + " FROM " + std::string(side.table) + " ORDER BY ID",
      from, db::CursorType::kForwardOnly, db::LockType::kReadOnly);
  std::int64_t copied = 0;
  std::vector<Value> row(side.count);
  for (; !rs.Eof(); rs.MoveNext()) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = rs.Fields(static_cast<int>(i)).value();
    RunStatement(to, insert, row);
    if ((++copied & 1023) == 0) every_1024_rows();
  }
  return copied;
}

void MoveBanNumberingPast(db::Connection& to) {
  const std::string_view statement = StatementsFor(to.dialect()).move_ban_numbering_past;
  if (!statement.empty()) ReadWholeNumber(to, statement);
}

}  // namespace vorel::store
