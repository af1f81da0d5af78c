#include "operators/server_backup.h"

#include <string>

#include "db/database_error.h"
#include "operators/atomic_file.h"
#include "operators/board_copy.h"
#include "operators/board_file.h"
#include "operators/operator_error.h"

namespace vorel::operators {

BackupReport BackupServerBoard(db::Connection& board, const std::filesystem::path& target,
                               Progress& progress, const StopRequest& stop) {
  AtomicFile file(target);
  CopyReport copied;
  {
    try {
      BoardFile copy(file.temp_path());
      copied = CopyBoard(board, copy.connection(), progress, stop);
    } catch (const db::DatabaseError& e) {
      if (e.kind() == db::DatabaseError::Kind::kFull) throw OperatorError(DiskFullText(target));
      throw;
    }
  }
  // What the copy's check finds is the board's own (vorel check tells it):
  // the backup holds the board as it is. Only a short copy is a failure.
  if (copied.target_entries != copied.entries) {
    throw OperatorError("the copy has " + std::to_string(copied.target_entries) + " of " +
                        std::to_string(copied.entries) + " entries; nothing was backed up");
  }
  BackupReport report;
  report.entries = copied.entries;
  report.bytes = static_cast<std::int64_t>(std::filesystem::file_size(file.temp_path()));
  file.Commit();
  return report;
}

}  // namespace vorel::operators
