// How the store sends its statements on a connection: one run for its effect,
// a read-only recordset over rows, one whole number read. For the store's own
// files; each call runs on the caller's connection and thread and throws
// DatabaseError.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/recordset.h"
#include "base/value.h"

namespace vorel::store {

// Runs a statement that yields no rows the caller reads (DDL, INSERT, ...).
inline void RunStatement(db::Connection& db, std::string_view statement,
                         std::vector<Value> params = {}) {
  db::Recordset rs;
  rs.Open(statement, db, db::CursorType::kStatic, db::LockType::kOptimistic, -1, std::move(params));
}

// Opens `rs` read-only on the statement's rows.
inline void OpenForReading(db::Recordset& rs, std::string_view statement, db::Connection& db,
                           std::vector<Value> params = {}) {
  rs.Open(statement, db, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, std::move(params));
}

// The first column of the first row as a whole number; 0 for no row or NULL.
inline std::int64_t ReadWholeNumber(db::Connection& db, std::string_view statement,
                                    std::vector<Value> params = {}) {
  db::Recordset rs;
  OpenForReading(rs, statement, db, std::move(params));
  return rs.Eof() ? 0 : rs.Fields(0).value().ToInteger().value_or(0);
}

}  // namespace vorel::store
