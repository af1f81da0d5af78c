#include "operators/database_backup.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "db/sqlite_driver.h"
#include "operators/atomic_file.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw OperatorError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

Database OpenFile(const std::filesystem::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) Fail(raw, "cannot open " + file.string());
  sqlite3_busy_timeout(raw, db::kSqliteBusyTimeoutMs);
  return db;
}

void Run(sqlite3* db, const char* sql, const std::string& what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, what);
}

std::int64_t CountEntries(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sort", -1, &statement, nullptr) != SQLITE_OK) {
    Fail(db, "the database has no board");
  }
  const int rc = sqlite3_step(statement);
  const std::int64_t count = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW) Fail(db, "cannot count the entries");
  return count;
}

struct FinishBackup {
  void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

}  // namespace

BackupReport BackupDatabase(const std::filesystem::path& database,
                            const std::filesystem::path& target, Progress& progress,
                            const StopRequest& stop, int pages_per_step) {
  Database source = OpenFile(database, SQLITE_OPEN_READWRITE);
  // One state of the database from here to the end: the read transaction
  // begins with its first read, and every step of the backup reads in it.
  Run(source.get(), "BEGIN", "cannot begin reading the database");
  BackupReport report;
  report.entries = CountEntries(source.get());

  AtomicFile file(target);
  {
    Database copy = OpenFile(file.temp_path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::unique_ptr<sqlite3_backup, FinishBackup> backup(
        sqlite3_backup_init(copy.get(), "main", source.get(), "main"));
    if (!backup) Fail(copy.get(), "cannot begin the backup");
    for (;;) {
      stop.Check();
      const int rc = sqlite3_backup_step(backup.get(), pages_per_step);
      const int total = sqlite3_backup_pagecount(backup.get());
      progress.SetTotal(total);
      progress.Reach(total - sqlite3_backup_remaining(backup.get()));
      if (rc == SQLITE_DONE) break;
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (rc != SQLITE_OK) Fail(copy.get(), "the backup failed");
    }
    if (sqlite3_backup_finish(backup.release()) != SQLITE_OK) {
      Fail(copy.get(), "the backup failed");
    }
    copy.reset();  // written through: the engine syncs the copy when the backup ends
  }
  Run(source.get(), "COMMIT", "cannot end reading the database");
  progress.Finish();
  report.bytes = static_cast<std::int64_t>(std::filesystem::file_size(file.temp_path()));
  file.Commit();
  return report;
}

}  // namespace vorel::operators
