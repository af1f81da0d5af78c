#include "store/earlier_layouts.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "db/database_error.h"
#include "db/recordset.h"

namespace vorel::store {
namespace {

constexpr std::array<std::string_view, 13> kBoardColumns = {
    "ID",   "NAME",   "MAIL",    "TOPIC", "MESSAGE", "ORDER1", "ORDER2",
    "ORDER3", "ADDDATE", "LINE", "EXPER",   "PRO",     "ICQ"};

// The columns of a table or view, as a select of it names them (from one
// row of NULLs, however many rows it holds: a field is read at a row).
std::vector<std::string> Columns(db::Connection& db, std::string_view table) {
  db::Recordset rs;
  rs.Open("SELECT t.* FROM (SELECT 1 AS one) o LEFT JOIN " + std::string(table) + " t ON 1 = 0",
          db, db::CursorType::kKeyset, db::LockType::kReadOnly);
  std::vector<std::string> names;
  for (int i = 0; i < rs.FieldCount(); ++i) names.push_back(rs.Fields(i).name());
  return names;
}

bool HasColumn(const std::vector<std::string>& columns, std::string_view name) {
  return std::any_of(columns.begin(), columns.end(),
                     [name](const std::string& c) { return EqualsIgnoringCase(c, name); });
}

}  // namespace

std::int64_t EarlierLayoutVersion(db::Connection& db) {
  if (db.HasTable("sort_entries")) {
    return HasColumn(Columns(db, "sort_origin"), "LIKENESS") ? kLastUnversionedLayout : 3;
  }
  if (!db.HasTable("sort")) return 0;
  const std::vector<std::string> columns = Columns(db, "sort");
  if (!std::all_of(kBoardColumns.begin(), kBoardColumns.end(),
                   [&columns](std::string_view name) { return HasColumn(columns, name); })) {
    throw db::DatabaseError("The message table could not be made.",
                            "the table sort lacks columns of a board");
  }
  return db.HasTable("sort_origin") ? 2 : 1;
}

}  // namespace vorel::store
