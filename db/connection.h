// A database connection as pages use it: Open with a connection string,
// Close, and transactions. The connection string names a provider and a
// data source; the driver behind it is chosen from the provider:
//   "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=...\book.mdb"  -> the
//     SQLite file book.db in the data folder (setting kDataFolderSetting)
//   "Provider=SQLite; Data Source=/path/file.db"                   -> that file
//   "Provider=PostgreSQL; Data Source=host=db1 dbname=board"       -> that
//     database server (a libpq connection string or URI; empty for libpq's
//     defaults), user name and password inside the data source
// A Connection belongs to the thread that uses it. Closing, or letting the
// object go, closes its recordsets and returns the engine's connection to
// the pool. Errors throw DatabaseError.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/setting_table.h"
#include "db/driver.h"

namespace vorel::db {

class Recordset;

// The folder that holds the embedded engine's files; its default is the
// table of settings' (base/setting_table.h).
inline constexpr std::string_view kDataFolderSetting = settings::kData.process_setting;

class Connection {
 public:
  Connection();
  ~Connection();  // closes
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // REQUIRES: not open. `user` and `password` must be empty (a database
  // server's credentials are part of its data source); `options` is -1.
  void Open(std::string_view connect_string, std::string_view user = {},
            std::string_view password = {}, int options = -1);
  void Close();  // no-op when not open; a transaction under way is rolled back
  // Where a connection opened with `connect_string` leads: its location(),
  // worked out without connecting. Throws DatabaseError.
  static std::string LocationOf(std::string_view connect_string);
  bool IsOpen() const { return driver_ != nullptr; }

  // One transaction at a time. BeginTrans takes the write lock at once, so
  // concurrent writers wait for each other instead of failing halfway:
  // writers of one database in this process queue on a mutex first (held
  // until the transaction ends), writers in other processes in the engine.
  // A thread must not begin a second write transaction on the same database
  // while it holds one.
  void BeginTrans();
  // A read-only snapshot: every read until CommitTrans or RollbackTrans sees
  // the same state of the database; takes no write lock.
  void BeginReadTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return in_transaction_; }

  // Runs one statement that takes no parameters and returns no rows (such
  // as SAVEPOINT); REQUIRES: open.
  void Execute(std::string_view statement);

  // Whether the database has a table (or a view: what a reader selects
  // from) of that name; REQUIRES: open.
  bool HasTable(std::string_view table);

  // A copy of the whole database in the file `file` (made, or overwritten),
  // made by the engine `pages_per_step` pages a step with `after_step`
  // called after each (its throw ends the backup, the file half made, for
  // the caller to remove). Inside a read transaction the copy holds its one
  // state. Only the embedded engine keeps such a file: on a database server
  // this throws DatabaseError (not supported). REQUIRES: open, no write
  // transaction under way. Throws DatabaseError.
  void BackupTo(const std::filesystem::path& file, int pages_per_step,
                const BackupStep& after_step);

  // Which database this is (engine and absolute file, or server and
  // database, never a password), the same text for every connection to it;
  // REQUIRES: open.
  const std::string& location() const;
  // The SQL the engine speaks, for statements that differ; REQUIRES: open.
  Dialect dialect() const;

  // The driver's connection; REQUIRES: open. For Recordset, drivers and the
  // shared write transaction only.
  DriverConnection& driver();

 private:
  friend class Recordset;
  // Recordsets opened on this connection; Close closes them first.
  void Attach(Recordset* recordset);
  void Detach(Recordset* recordset);
  void EndWriterTurn();
  // Commits or rolls back, by `end`, and ends the writer's turn.
  void EndTransaction(void (DriverConnection::*end)());

  std::unique_ptr<DriverConnection> driver_;
  bool in_transaction_ = false;
  std::unique_lock<std::mutex> writer_turn_;  // held during a write transaction
  std::vector<Recordset*> recordsets_;
};

}  // namespace vorel::db
