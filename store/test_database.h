// For the store's tests: a board database of its own on one engine (a file
// in a temporary folder, or a schema on the test server), with ways to
// place rows directly and to read the whole table back. Header-only; used by
// the test's own thread (each thread that saves opens its own connections
// through connect_string()).
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"
#include "store/message_table.h"
#include "store/testing/earlier_boards.h"

namespace vorel::store::testing {

// The rows of any select, each value with its kind: "kind:text|..." a
// line. Equal texts mean equal rows, kinds and all.
inline std::string KindedRows(db::Connection& db, std::string_view sql) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kKeyset, db::LockType::kReadOnly);
  std::string out;
  for (; !rs.Eof(); rs.MoveNext()) {
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const Value v = rs.Fields(i).value();
      out += std::to_string(static_cast<int>(v.kind())) + ":" + v.ToText() + "|";
    }
    out += '\n';
  }
  return out;
}

class TestDatabase {
 public:
  explicit TestDatabase(db::Dialect engine = db::Dialect::kSqlite) : fresh_(engine) {
    db_.Open(connect_string());
    EnsureMessageTable(db_);
  }
  // A board an earlier build made in the layout of schema version
  // `earlier_layout` (store/testing/earlier_boards.h), converted on opening.
  TestDatabase(db::Dialect engine, std::int64_t earlier_layout) : fresh_(engine) {
    db_.Open(connect_string());
    MakeEarlierTables(db_, earlier_layout);
    EnsureMessageTable(db_);
  }
  ~TestDatabase() {
    db_.Close();
    db::ConnectionPool::Instance().CloseIdle();
  }

  db::Dialect engine() const { return fresh_.engine(); }
  // The SQLite file, or the server's data source: what another tool opens.
  const std::string& target() const { return fresh_.target(); }
  // The board's file; REQUIRES: the embedded engine.
  std::filesystem::path file() const { return fresh_.target(); }
  const std::string& connect_string() const { return fresh_.connect_string(); }
  db::Connection& connection() { return db_; }

  void Run(std::string_view sql, std::vector<Value> params = {}) {
    db::Recordset rs;
    rs.Open(sql, db_, db::CursorType::kStatic, db::LockType::kOptimistic, -1, std::move(params));
  }

  // Places a row as an earlier save would have left it; returns its ID.
  std::int64_t Place(std::string_view name, std::string_view mail, std::string_view order1,
                     std::int64_t order2, std::int64_t order3, std::int64_t exper) {
    Run("INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
        "VALUES (?, ?, 'topic', 'message', ?, ?, ?, 'ASP', ?, 'novice')",
        {name, mail, order1, order2, order3, exper});
    db::Recordset rs;
    rs.Open("SELECT max(ID) FROM sort", db_, db::CursorType::kKeyset, db::LockType::kReadOnly);
    return rs.Fields(0).value().AsInteger();
  }

  // The rows' chosen columns, one "a|b|c" line per row in `order`.
  std::string Lines(std::string_view columns, std::string_view order = "ORDER1") {
    db::Recordset rs;
    rs.Open("SELECT " + std::string(columns) + " FROM sort ORDER BY " + std::string(order), db_,
            db::CursorType::kKeyset, db::LockType::kReadOnly);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        if (i > 0) out += '|';
        out += rs.Fields(i).value().ToText();
      }
      out += '\n';
    }
    return out;
  }

  // The rows of any select, one "a|b|c" line each.
  std::string Select(std::string_view sql, std::vector<Value> params = {}) {
    db::Recordset rs;
    rs.Open(sql, db_, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, std::move(params));
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
      for (int i = 0; i < rs.FieldCount(); ++i) {
        if (i > 0) out += '|';
        out += rs.Fields(i).value().ToText();
      }
      out += '\n';
    }
    return out;
  }

  // Every column of every row with each value's kind, in ID order: equal
  // dumps mean an unchanged table.
  std::string Dump() {
    std::string out = KindedRows(db_, "SELECT * FROM sort ORDER BY ID");
    // (The server's numbering is not undone with a transaction: a refused
    // insert uses up a number there, as with any of its sequences.)
    if (engine() == db::Dialect::kPostgres) return out;
    db::Recordset sequence;
    sequence.Open("SELECT seq FROM sqlite_sequence WHERE name = 'sort_entries'", db_,
                  db::CursorType::kKeyset, db::LockType::kReadOnly);
    out += "next id after " + (sequence.Eof() ? "none" : sequence.Fields(0).value().ToText());
    return out;
  }

 private:
  vorel::testing::FreshDatabase fresh_;
  db::Connection db_;
};

}  // namespace vorel::store::testing
