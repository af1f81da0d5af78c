#include "operators/database_backup.h"

#include <string>

#include "db/database_error.h"
#include "operators/atomic_file.h"
#include "operators/operator_error.h"
#include "store/table_version.h"

namespace vorel::operators {
namespace {

BackupReport BackupWithin(db::Connection& board, const std::filesystem::path& target,
                          Progress& progress, const StopRequest& stop, int pages_per_step) {
  if (!board.HasTable("sort")) {
    throw OperatorError("the database has no board: no such table: sort");
  }
  BackupReport report;
  report.entries = store::CountEntries(board);

  AtomicFile file(target);
  stop.Check();
  try {
    board.BackupTo(file.temp_path(), pages_per_step, [&](int copied, int total) {
      progress.SetTotal(total);
      progress.Reach(copied);
      if (copied < total) stop.Check();
    });
  } catch (const db::DatabaseError& e) {  // the backup's own: what failed, and why
    throw OperatorError(std::string(e.what()) + ": " + e.detail());
  }
  progress.Finish();
  report.bytes = static_cast<std::int64_t>(std::filesystem::file_size(file.temp_path()));
  file.Commit();
  return report;
}

}  // namespace

BackupReport BackupDatabase(db::Connection& board, const std::filesystem::path& target,
                            Progress& progress, const StopRequest& stop, int pages_per_step) {
  // One state of the database from here to the end: the read transaction
  // begins with its first read, and every step of the backup reads in it.
  board.BeginReadTrans();
  try {
    BackupReport report = BackupWithin(board, target, progress, stop, pages_per_step);
    board.RollbackTrans();
    return report;
  } catch (...) {
    board.RollbackTrans();
    throw;
  }
}

}  // namespace vorel::operators
