// A database connection as pages use it: Open with a connection string,
// Close, and transactions. The connection string names a provider and a
// data source; the driver behind it is chosen from the provider:
//   "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=...\book.mdb"  -> the
//     SQLite file book.db in the data folder (setting kDataFolderSetting)
//   "Provider=SQLite; Data Source=/path/file.db"                   -> that file
// A Connection belongs to the thread that uses it. Closing, or letting the
// object go, returns the engine's connection (to a pool, where the driver
// keeps one). Errors throw DatabaseError.
#pragma once

#include <memory>
#include <string_view>

namespace vorel::db {

class DriverConnection;

// The folder that holds the embedded engine's files; default "./data".
inline constexpr std::string_view kDataFolderSetting = "vorel.db.DataFolder";

class Connection {
 public:
  Connection();
  ~Connection();  // closes
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // REQUIRES: not open. `user` and `password` must be empty for the
  // embedded engine; `options` is -1 (unspecified).
  void Open(std::string_view connect_string, std::string_view user = {},
            std::string_view password = {}, int options = -1);
  void Close();  // no-op when not open; a transaction under way is rolled back
  bool IsOpen() const { return driver_ != nullptr; }

  // One transaction at a time. BeginTrans takes the write lock at once, so
  // concurrent writers wait for each other instead of failing halfway.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return in_transaction_; }

  // The driver's connection; REQUIRES: open. For Recordset and drivers only.
  DriverConnection& driver();

 private:
  std::unique_ptr<DriverConnection> driver_;
  bool in_transaction_ = false;
};

}  // namespace vorel::db
