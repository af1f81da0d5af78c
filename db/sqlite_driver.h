// The embedded engine behind driver.h: one SQLite file per location, opened
// in WAL mode with synchronous=FULL and a busy timeout, so readers never
// block a save and several processes can share the file. Keeps its prepared
// statements for reuse. Used by one thread at a time, like every driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/driver.h"
#include "db/idle_statements.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vorel::db {

// How long a statement waits for another writer before it gives up.
inline constexpr int kSqliteBusyTimeoutMs = 10000;

class SqliteConnection : public DriverConnection {
 public:
  // Opens the file, creating it (and saying so on standard error) when it
  // is missing; its folder must exist.
  static std::unique_ptr<SqliteConnection> Open(const std::filesystem::path& file,
                                                std::string location);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  const std::string& location() const override { return location_; }
  Dialect dialect() const override { return Dialect::kSqlite; }
  std::unique_ptr<DriverStatement> Prepare(std::string_view sql) override;
  void Exec(std::string_view sql) override;
  void BeginImmediate() override;
  void BeginDeferred() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  std::int64_t ChangedRows() const override;
  bool HasTable(std::string_view table) override;
  std::vector<std::string> KeyColumns(std::string_view table) override;
  // With the engine's online backup. Its failures throw DatabaseError with
  // what the backup could not do as what() and the engine's message alone
  // as detail(), for the operator who asked for it.
  void BackupTo(const std::filesystem::path& file, int pages_per_step,
                const BackupStep& after_step) override;
  void HoldUpkeep(bool hold) override { hold_upkeep_ = hold; }
  bool UpkeepDue() const override { return checkpoint_due_; }
  void RunDueUpkeep() override;

  // A statement let go: kept for the next Prepare of the same text.
  void GiveBack(std::string sql, sqlite3_stmt* statement);

 private:
  SqliteConnection(sqlite3* db, std::string location);
  void SwitchToWriteAheadLog();
  // The statement, from the cache or newly prepared; null when the text
  // holds more than one.
  std::unique_ptr<DriverStatement> PrepareOne(std::string_view sql);

  // Constant after construction.
  sqlite3* const db_;
  const std::string location_;

  // Called after each commit with the frames in the log: checkpoints, or
  // notes that one is due while upkeep is held (once per so many frames).
  static int OnCommitted(void* self, sqlite3* db, const char* schema, int frames);

  bool hold_upkeep_ = false;
  bool checkpoint_due_ = false;
  int next_held_checkpoint_ = 0;  // frames in the log; set by OnCommitted

  // Idle prepared statements by their text.
  IdleStatements<sqlite3_stmt*> idle_statements_;
  std::map<std::string, std::vector<std::string>, std::less<>> key_columns_;
};

}  // namespace vorel::db
