// Reads a running server's board database directly, for end-to-end tests:
// every row's columns as text, by ORDER1, from the server's data folder or
// from any connection string. Header-only; one thread each.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/recordset.h"

namespace vorel::testing {

struct StoredRow {
  std::map<std::string, std::string> columns;  // by upper-case column name
  const std::string& operator[](const std::string& name) const { return columns.at(name); }
};

inline std::vector<StoredRow> ReadBoard(const std::string& connect_string) {
  db::Connection connection;
  connection.Open(connect_string);
  db::Recordset rs;
  rs.Open(
      "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, "
      "ICQ FROM sort ORDER BY ORDER1 NULLS FIRST, ID",
      connection, db::CursorType::kKeyset, db::LockType::kReadOnly);
  std::vector<StoredRow> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    StoredRow row;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const Value v = rs.Fields(i).value();
      std::string name = rs.Fields(i).name();
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      row.columns[name] = v.is_null() ? "NULL" : v.ToText();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

inline std::vector<StoredRow> ReadBoard(const std::filesystem::path& data_dir) {
  return ReadBoard("Provider=SQLite; Data Source=" + (data_dir / "book.db").string());
}

}  // namespace vorel::testing
