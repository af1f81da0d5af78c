#include "operators/database_restore.h"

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

RestoreRefused::RestoreRefused(CheckReport report)
    : OperatorError("the file has " + std::to_string(report.problems.size()) +
                    " problems; nothing was restored"),
      report_(std::move(report)) {}

void RequireWholeBoardFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) throw OperatorError("no such file: " + file.string());
  if (fs::exists(file.string() + "-wal", ec) && fs::file_size(file.string() + "-wal", ec) > 0) {
    throw OperatorError(file.string() +
                        " has a write-ahead log beside it, so the file alone is not the whole "
                        "database; restore from a backup made with vorel backup");
  }
}

std::int64_t RestoreDatabase(const fs::path& file, const fs::path& database) {
  RequireWholeBoardFile(file);
  std::error_code ec;
  fs::create_directories(database.parent_path(), ec);
  std::optional<DataFolderLock> lock = DataFolderLock::TryTake(database, LockMode::kExclusive);
  if (!lock) {
    throw OperatorError("a server is running on " + database.string() + " (it holds " +
                        DataFolderLock::LockFileOf(database).string() + "); stop it first");
  }

  AtomicFile copy(database);
  fs::copy_file(file, copy.temp_path(), fs::copy_options::overwrite_existing, ec);
  if (ec) throw OperatorError("cannot copy " + file.string() + ": " + ec.message());
  CheckReport report = CheckFile(copy.temp_path());
  RemoveLogs(copy.temp_path());
  if (!report.ok()) throw RestoreRefused(std::move(report));
  GiveBoardOwner(copy.temp_path(), database);

  RemoveLogs(database);
  copy.Commit();
  return report.entries;
}

}  // namespace vorel::operators
