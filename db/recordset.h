// A recordset as pages use it: Open runs a statement on an open Connection;
// a select's rows come in the statement's order with the first current;
// Eof() tells there is no current row; MoveNext steps (past the end is an
// error); Fields(i) reads a column by position (from 0) or by name (case
// ignored). On a (kStatic, kOptimistic) recordset over one table a field may
// be assigned and Update() writes the current row to the table at once.
// A (kForwardOnly, kReadOnly) recordset is for one pass over a select of a
// great many rows: the engine holds a batch of them at a time, not all (on
// the database server only inside a transaction; outside one they come
// whole). REQUIRES for it: a select.
// Statement text is the caller's own; every value from outside is passed in
// `params` and bound to the statement's "?" placeholders in order.
// Belongs to the thread that uses it; closed when let go. Errors throw
// DatabaseError.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"

namespace vorel::db {

class Connection;
class DriverStatement;

enum class CursorType { kForwardOnly = 0, kKeyset = 1, kStatic = 3 };
enum class LockType { kReadOnly = 1, kOptimistic = 3 };

class Recordset;

// One column of the current row: Fields(i).Value() / Fields(i).SetValue(v).
class Field {
 public:
  Value value() const;
  void SetValue(Value v);
  std::string name() const;

 private:
  friend class Recordset;
  Field(Recordset& rs, int index) : rs_(&rs), index_(index) {}
  Recordset* rs_;
  int index_;
};

class Recordset {
 public:
  Recordset();
  ~Recordset();  // closes
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // REQUIRES: `connection` open; this recordset not open.
  void Open(std::string_view statement, Connection& connection, CursorType cursor, LockType lock,
            int options = -1, std::vector<Value> params = {});
  void Close();  // no-op when not open
  bool IsOpen() const;

  bool Eof() const;
  // REQUIRES: !Eof(); otherwise throws DatabaseError.
  void MoveNext();

  int FieldCount() const;
  // Throws DatabaseError for a position or name the select doesn't have, or
  // when there is no current row.
  Field Fields(int position);
  Field Fields(std::string_view name);

  // Writes the assigned fields of the current row to its table.
  // REQUIRES: opened (kStatic, kOptimistic) on a select of one table.
  void Update();

 private:
  friend class Field;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorel::db
