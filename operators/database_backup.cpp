/*
 * Copies a live board into a temporary file and renames it over the target as the last step.
 * BackupDatabase holds one read transaction around BackupWithin, so the entry count and the copied
 * pages come from the same state. RefuseBoardFileAsTarget is a separate check that BackupDatabase
 * does not make itself; a caller runs it first.
 */
#include "operators/database_backup.h"

#include <string>
#include <system_error>

#include "db/database_error.h"
#include "db/sqlite_files.h"
#include "operators/atomic_file.h"
#include "operators/operator_error.h"
#include "store/table_version.h"

namespace vorel::operators {
namespace {

BackupReport BackupWithin(db::Connection& board, const std::filesystem::path& target,
                          Progress& progress, const StopRequest& stop, int pages_per_step) {
  // Asked before the temporary file is made, so a database without a board leaves nothing in the
  // target's folder.
  if (!board.HasTable("sort")) {
    throw OperatorError("the database has no board: no such table: sort");
  }
  BackupReport report;
  report.entries = store::CountEntries(board);

  AtomicFile file(target);
  // The callback looks at a stop only while pages remain. A board of 10 pages copied 1024 at a
  // time is done in one step, so a stop asked for earlier is caught here.
  stop.Check();
  try {
    board.BackupTo(file.temp_path(), pages_per_step, [&](int copied, int total) {
      progress.SetTotal(total);
      progress.Reach(copied);
      // Once the last page is copied a stop is no longer heeded and the backup is finished.
      // Stopped passes the handler below, which takes database errors alone.
      if (copied < total) stop.Check();
    });
  } catch (const db::DatabaseError& e) {  // the backup's own: what failed, and why
    if (e.kind() == db::DatabaseError::Kind::kFull) throw OperatorError(DiskFullText(target));
    throw OperatorError(std::string(e.what()) + ": " + e.detail());
  }
  progress.Finish();
  // Measured before Commit, after which the temporary name is gone.
  report.bytes = static_cast<std::int64_t>(std::filesystem::file_size(file.temp_path()));
  file.Commit();
  return report;
}

}  // namespace

void RefuseBoardFileAsTarget(const std::filesystem::path& target,
                             const std::filesystem::path& database) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The weak form resolves a target that does not exist yet. If it fails, the path comparison is
  // skipped and the same-file test still applies.
  const fs::path resolved = fs::weakly_canonical(fs::absolute(target), ec);
  for (const fs::path& own : db::SqliteFiles(database)) {
    std::error_code own_ec;
    const bool same_path = !ec && fs::weakly_canonical(fs::absolute(own), own_ec) == resolved;
    std::error_code same_ec;
    // Finds a hard link to the board, whose path differs. Both files must exist first, as
    // equivalent reports an error for a missing one.
    const bool same_file = fs::exists(target, same_ec) && fs::exists(own, same_ec) &&
                           fs::equivalent(target, own, same_ec);
    if (same_path || same_file) {
      throw OperatorError("cannot back up onto " + target.string() + ": it is the board's own " +
                          own.string() + "; name a file outside the board's files");
    }
  }
}

std::string DiskFullText(const std::filesystem::path& target) {
  return "cannot write the backup " + target.string() +
         ": the disk is full; make room there or back up to another disk";
}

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
    // Ends the read transaction on failure too, so the caller gets its connection back without one
    // under way.
    board.RollbackTrans();
    throw;
  }
}

}  // namespace vorel::operators
