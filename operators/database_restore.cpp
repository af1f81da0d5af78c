/*
 * Puts a backup file in place of the board's database by way of a checked copy. RestoreDatabase
 * takes the folder lock, copies the file beside the database, checks the copy, and renames it over
 * the database once the report passes RefuseUnlessRestorable. The steps that touch the old
 * database come last, so an earlier failure leaves it as it was. A refusal carries the whole
 * report, for the caller to show.
 */
#include "operators/database_restore.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "base/data_folder_lock.h"
#include "db/connection.h"
#include "db/connection_pool.h"
#include "operators/atomic_file.h"
#include "operators/board_owner.h"

namespace vorel::operators {
namespace fs = std::filesystem;
namespace {

// A missing file is no error to fs::remove, so this throws only when a file is there and cannot be
// removed.
void RemoveIfThere(const fs::path& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (ec) throw OperatorError("cannot remove " + file.string() + ": " + ec.message());
}

// What the engine keeps beside a database file while it is in use.
void RemoveLogs(const fs::path& database) {
  RemoveIfThere(database.string() + "-wal");
  RemoveIfThere(database.string() + "-shm");
}

// Closes the connection and empties the pool before returning, because the caller goes on to
// remove the logs of this file and rename it, which no open handle should outlast.
CheckReport CheckFile(const fs::path& file) {
  db::Connection connection;
  connection.Open("Provider=SQLite; Data Source=" + file.string());
  Progress quiet = Progress::Silent();
  CheckReport report = CheckBoard(connection, quiet);
  connection.Close();
  db::ConnectionPool::Instance().CloseIdle();
  return report;
}

}  // namespace

namespace {

// True for an empty report as well, but RestoreRefused is thrown only with at least one problem in
// it.
bool OnlySchemaProblems(const CheckReport& report) {
  return std::all_of(report.problems.begin(), report.problems.end(),
                     [](const Problem& p) { return p.kind == "schema"; });
}

}  // namespace

// The base class is built first and reads the report for its text; only then is the report moved
// into report_.
RestoreRefused::RestoreRefused(CheckReport report)
    : OperatorError("the file has " + std::to_string(report.problems.size()) +
                    " problems; nothing was restored" +
                    (OnlySchemaProblems(report)
                         ? " (--keep-foreign-schema restores it with those objects)"
                         : "")),
      report_(std::move(report)) {}

void RefuseUnlessRestorable(CheckReport report, const RestoreOptions& options) {
  const bool refused = std::any_of(report.problems.begin(), report.problems.end(),
                                   [&](const Problem& p) {
                                     // Without keep_foreign_schema any problem refuses the file.
                                     // With it, two schema problems pass, while two schema
                                     // problems and one of another kind are refused.
                                     return !options.keep_foreign_schema || p.kind != "schema";
                                   });
  if (refused) throw RestoreRefused(std::move(report));
}

void RequireWholeBoardFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw OperatorError("no such file: " + file.string());
  // A log of zero bytes holds no changes and is let through; one with content may hold saves that
  // the main file lacks.
  if (fs::exists(file.string() + "-wal", ec) && fs::file_size(file.string() + "-wal", ec) > 0) {
    throw OperatorError(file.string() +
                        " has a write-ahead log beside it, so the file alone is not the whole "
                        "database; restore from a backup made with vorel backup");
  }
}

CheckReport RestoreDatabase(const fs::path& file, const fs::path& database,
                            const RestoreOptions& options) {
  RequireWholeBoardFile(file);
  std::error_code ec;
  fs::create_directories(database.parent_path(), ec);
  // Held until the function returns, so no server that takes this lock can start between the check
  // and the rename.
  std::optional<DataFolderLock> lock = DataFolderLock::TryTake(database, LockMode::kExclusive);
  if (!lock) {
    throw OperatorError("a server is running on " + database.string() + " (it holds " +
                        DataFolderLock::LockFileOf(database).string() + "); stop it first");
  }

  AtomicFile copy(database);
  fs::copy_file(file, copy.temp_path(), fs::copy_options::overwrite_existing, ec);
  if (ec) throw OperatorError("cannot copy " + file.string() + ": " + ec.message());
  // The copy is checked rather than the source, so the bytes that passed are the ones put in
  // place, and the engine does not open the user's backup.
  CheckReport report = CheckFile(copy.temp_path());
  RemoveLogs(copy.temp_path());
  RefuseUnlessRestorable(report, options);
  // Done on the temporary file, so that the board never appears under its own name before this is
  // settled.
  GiveBoardOwner(copy.temp_path(), database);

  // SQLite would take a log left by the old database as belonging to the new file, so the old logs
  // must go before the rename.
  RemoveLogs(database);
  copy.Commit();
  return report;
}

}  // namespace vorel::operators
