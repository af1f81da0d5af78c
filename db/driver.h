// The seam between Connection/Recordset and a database engine: one
// DriverConnection per engine connection, DriverStatements borrowed from it.
// A driver connection is used by one thread at a time (the pool hands it to
// one Connection); its statements must be let go before it is. Errors throw
// DatabaseError with a plain what() and the engine's message as detail().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "db/dialect.h"

namespace vorel::db {

// Where a result column comes from; both empty for a computed column.
struct ColumnOrigin {
  std::string table;
  std::string column;
};

// A prepared statement. Bind, then Step until it returns false; a statement
// without result columns runs to its end on the first Step.
class DriverStatement {
 public:
  virtual ~DriverStatement() = default;

  virtual int ParameterCount() const = 0;
  // `position` counts the "?" placeholders from 1.
  virtual void Bind(int position, const Value& value) = 0;
  // Asks for a select's rows a batch at a time rather than all held at
  // once: for one pass over a great many. REQUIRES: before the first Step.
  // A driver whose rows come one at a time anyway need do nothing.
  virtual void FetchInBatches() {}
  // True when a row is current, false when the statement has finished.
  virtual bool Step() = 0;

  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int index) const = 0;
  virtual ColumnOrigin Origin(int index) const = 0;
  // REQUIRES: the last Step returned true.
  virtual Value ColumnValue(int index) const = 0;
};

// Called between the steps of a backup with the pages copied so far and
// the pages in all; it may throw to stop the backup.
using BackupStep = std::function<void(int copied, int total)>;

class DriverConnection {
 public:
  // Each one open is counted (base/board_tallies.h).
  DriverConnection();
  virtual ~DriverConnection();
  DriverConnection(const DriverConnection&) = delete;
  DriverConnection& operator=(const DriverConnection&) = delete;

  // What the pool files this connection under (engine and database).
  virtual const std::string& location() const = 0;
  virtual Dialect dialect() const = 0;

  // A statement from this connection's cache, or newly prepared; it goes
  // back to the cache, reset, when let go.
  virtual std::unique_ptr<DriverStatement> Prepare(std::string_view sql) = 0;
  // Runs statement text that takes no parameters and yields no rows.
  virtual void Exec(std::string_view sql) = 0;
  // Such a statement, sent with the next one this connection sends, in the
  // same exchange (a server's engine saves a round trip by it; the one in
  // process runs it at once). Its failure is the next statement's, which
  // then is not run. Deferred statements run in the order given.
  virtual void ExecWithNext(std::string_view sql) { Exec(sql); }

  virtual void BeginImmediate() = 0;
  // A read transaction: its reads see one state of the database.
  virtual void BeginDeferred() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;

  // Rows changed by the last insert, update or delete.
  virtual std::int64_t ChangedRows() const = 0;
  // A table or a view of that name.
  virtual bool HasTable(std::string_view table) = 0;
  // The columns of `table`'s primary key, in key order; empty when it has none.
  virtual std::vector<std::string> KeyColumns(std::string_view table) = 0;

  // Copies the whole database as this connection sees it (one state of it,
  // when a read transaction is under way) into the database file `file`,
  // which it makes or overwrites, `pages_per_step` pages a step. An engine
  // that keeps no database file of its own throws DatabaseError: it has
  // nothing to copy this way.
  virtual void BackupTo(const std::filesystem::path& file, int pages_per_step,
                        const BackupStep& after_step) = 0;

  // False once the engine connection is lost; such a one is not pooled.
  virtual bool IsUsable() { return true; }

  // Upkeep an engine may do at the end of a commit (the embedded engine
  // copies its write-ahead log into the database once the log has grown).
  // Held, a commit only notes that it is due, so a writer whose callers
  // wait for the commit can answer them first and then RunDueUpkeep, off
  // the commit's path. Not held by default.
  virtual void HoldUpkeep(bool /*hold*/) {}
  virtual bool UpkeepDue() const { return false; }
  // Does the upkeep noted as due; failures are left for the next time.
  virtual void RunDueUpkeep() {}

  // Lets the statements of the transaction under way run as long as they
  // take (a server's statement timeout lifted until its end); for a
  // statement known to be long, such as an index made once. REQUIRES: a
  // transaction under way. An engine without a statement timeout ignores it.
  virtual void LiftStatementTimeoutForTransaction() {}
};

}  // namespace vorel::db
