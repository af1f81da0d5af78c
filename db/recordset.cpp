#include "db/recordset.h"

#include "base/ascii_case.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "db/driver.h"

namespace vorel::db {
namespace {

using Row = std::vector<Value>;

bool SameName(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }

// An identifier the engine reported, written as a quoted SQL name.
std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Row ReadRow(const DriverStatement& statement, int columns) {
  Row row;
  row.reserve(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) row.push_back(statement.ColumnValue(i));
  return row;
}

DatabaseError NotOpen() { return DatabaseError("The recordset is not open."); }

}  // namespace

struct Recordset::Impl {
  Connection* connection = nullptr;
  LockType lock = LockType::kReadOnly;
  // Set while a streaming select has rows left; its current row is rows[0].
  std::unique_ptr<DriverStatement> stream;
  bool streams = false;

  std::vector<std::string> names;
  std::vector<ColumnOrigin> origins;  // kOptimistic only
  std::vector<Row> rows;
  std::size_t position = 0;

  // Columns assigned in the current row, and the row as it was read.
  std::vector<bool> changed;
  Row before;

  bool AtEnd() const { return position >= rows.size(); }

  Row& Current() {
    if (AtEnd()) throw DatabaseError("The recordset has no current row.");
    return rows[position];
  }

  bool HasChanges() const {
    for (bool c : changed) {
      if (c) return true;
    }
    return false;
  }

  void ForgetChanges() {
    changed.assign(names.size(), false);
    before.clear();
  }
};

Value Field::value() const {
  if (!rs_->impl_) throw NotOpen();
  return rs_->impl_->Current()[static_cast<std::size_t>(index_)];
}

void Field::SetValue(Value v) {
  if (!rs_->impl_) throw NotOpen();
  Recordset::Impl& rs = *rs_->impl_;
  const auto index = static_cast<std::size_t>(index_);
  if (rs.lock != LockType::kOptimistic) throw DatabaseError("The recordset cannot be changed.");
  if (rs.origins[index].table.empty()) {
    throw DatabaseError("The field cannot be changed.", "a computed column has no table");
  }
  Row& row = rs.Current();
  if (!rs.HasChanges()) rs.before = row;
  row[index] = std::move(v);
  rs.changed[index] = true;
}

std::string Field::name() const {
  if (!rs_->impl_) throw NotOpen();
  return rs_->impl_->names[static_cast<std::size_t>(index_)];
}

Recordset::Recordset() = default;

Recordset::~Recordset() { Close(); }

void Recordset::Open(std::string_view statement, Connection& connection, CursorType cursor,
                     LockType lock, int /*options*/, std::vector<Value> params) {
  if (impl_) throw DatabaseError("The recordset is already open.");
  DriverConnection& engine = connection.driver();
  auto impl = std::make_unique<Impl>();
  impl->lock = lock;
  impl->streams = cursor != CursorType::kStatic && lock == LockType::kReadOnly;
  if (cursor == CursorType::kForwardOnly && lock != LockType::kReadOnly) {
    throw DatabaseError("The recordset cannot be changed.",
                        "a forward-only recordset is read-only");
  }

  std::unique_ptr<DriverStatement> prepared = engine.Prepare(statement);
  if (cursor == CursorType::kForwardOnly) prepared->FetchInBatches();
  if (static_cast<std::size_t>(prepared->ParameterCount()) != params.size()) {
    throw DatabaseError("The statement's values do not match its placeholders.",
                        "expected " + std::to_string(prepared->ParameterCount()) + " values, got " +
                            std::to_string(params.size()));
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    prepared->Bind(static_cast<int>(i + 1), params[i]);
  }
  const int columns = prepared->ColumnCount();
  // Where the columns come from matters only to a recordset that may change them.
  const bool changeable = lock == LockType::kOptimistic;
  impl->names.reserve(static_cast<std::size_t>(columns));
  if (changeable) impl->origins.reserve(static_cast<std::size_t>(columns));
  for (int i = 0; i < columns; ++i) {
    impl->names.push_back(prepared->ColumnName(i));
    if (changeable) impl->origins.push_back(prepared->Origin(i));
  }
  impl->ForgetChanges();

  bool has_row = prepared->Step();
  if (impl->streams) {
    if (has_row) {
      impl->rows.push_back(ReadRow(*prepared, columns));
      impl->stream = std::move(prepared);
    }
  } else {
    while (has_row) {
      impl->rows.push_back(ReadRow(*prepared, columns));
      has_row = prepared->Step();
    }
  }
  impl->connection = &connection;
  connection.Attach(this);
  impl_ = std::move(impl);
}

void Recordset::Close() {
  if (!impl_) return;
  impl_->connection->Detach(this);
  impl_.reset();
}

bool Recordset::IsOpen() const { return impl_ != nullptr; }

bool Recordset::Eof() const {
  if (!impl_) throw NotOpen();
  return impl_->AtEnd();
}

void Recordset::MoveNext() {
  if (!impl_) throw NotOpen();
  Impl& rs = *impl_;
  if (rs.AtEnd()) throw DatabaseError("The recordset has no more rows.");
  if (rs.HasChanges()) Update();  // leaving an edited row stores it
  if (!rs.streams) {
    ++rs.position;
    return;
  }
  if (rs.stream->Step()) {
    rs.rows[0] = ReadRow(*rs.stream, static_cast<int>(rs.names.size()));
  } else {
    rs.stream.reset();
    rs.rows.clear();
  }
}

int Recordset::FieldCount() const {
  if (!impl_) throw NotOpen();
  return static_cast<int>(impl_->names.size());
}

Field Recordset::Fields(int position) {
  if (!impl_) throw NotOpen();
  if (position < 0 || position >= static_cast<int>(impl_->names.size())) {
    throw DatabaseError("The recordset has no such field.",
                        "field position " + std::to_string(position));
  }
  impl_->Current();
  return Field(*this, position);
}

Field Recordset::Fields(std::string_view name) {
  if (!impl_) throw NotOpen();
  for (std::size_t i = 0; i < impl_->names.size(); ++i) {
    if (SameName(impl_->names[i], name)) return Fields(static_cast<int>(i));
  }
  throw DatabaseError("The recordset has no such field.", "field " + std::string(name));
}

void Recordset::Update() {
  if (!impl_) throw NotOpen();
  Impl& rs = *impl_;
  if (rs.lock != LockType::kOptimistic) throw DatabaseError("The recordset cannot be changed.");
  Row& row = rs.Current();
  if (!rs.HasChanges()) return;

  std::string table;
  std::string assignments;
  std::vector<Value> params;
  for (std::size_t i = 0; i < rs.names.size(); ++i) {
    if (!rs.changed[i]) continue;
    const ColumnOrigin& origin = rs.origins[i];
    if (table.empty()) table = origin.table;
    if (!SameName(table, origin.table)) {
      throw DatabaseError("The row cannot be updated.", "changed fields come from two tables");
    }
    if (!assignments.empty()) assignments += ", ";
    assignments += Quoted(origin.column) + " = ?";
    params.push_back(row[i]);
  }

  DriverConnection& engine = rs.connection->driver();
  const std::vector<std::string> keys = engine.KeyColumns(table);
  if (keys.empty()) throw DatabaseError("The row cannot be updated.", "its table has no key");
  std::string condition;
  for (const std::string& key : keys) {
    std::size_t found = rs.names.size();
    for (std::size_t i = 0; i < rs.names.size() && found == rs.names.size(); ++i) {
      if (SameName(rs.origins[i].table, table) && SameName(rs.origins[i].column, key)) found = i;
    }
    if (found == rs.names.size()) {
      throw DatabaseError("The row cannot be updated.", "its key column is not selected");
    }
    if (!condition.empty()) condition += " AND ";
    condition += Quoted(key) + " = ?";
    params.push_back(rs.before[found]);
  }

  const std::string sql = "UPDATE " + Quoted(table) + " SET " + assignments + " WHERE " + condition;
  {
    std::unique_ptr<DriverStatement> update = engine.Prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
      update->Bind(static_cast<int>(i + 1), params[i]);
    }
    update->Step();
  }
  if (engine.ChangedRows() != 1) {
    throw DatabaseError("The row to update is no longer in the table.",
                        std::to_string(engine.ChangedRows()) + " rows matched its key");
  }
  rs.ForgetChanges();
}

}  // namespace vorel::db
