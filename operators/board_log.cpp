#include "operators/board_log.h"

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "operators/failure_line.h"

namespace vorel::operators {
namespace fs = std::filesystem;

bool FoldBoardLog(const std::string& connect_string, const fs::path& database,
                  const std::string& step) {
  if (database.empty()) return true;
  // (Each closing connection folds what it can, saying nothing of a failure.)
  db::ConnectionPool::Instance().CloseIdle();
  try {
    db::Connection connection;
    connection.Open(connect_string);
    // Waits for no one (another server of the board may be busy with it):
    // folds what no reader still needs, and fails on a write that fails.
    connection.Execute("PRAGMA wal_checkpoint(PASSIVE)");
    connection.Close();
    return true;
  } catch (const db::DatabaseError& e) {
    const std::string log = database.string() + "-wal";
    Failure() << "vorel: the " << step << " could not fold the log " << log << " into " << database.string()
              << " (" << e.what() << " " << e.detail() << "): the saves since the last fold are "
              << "in the log alone, so " << log << " must stay with " << database.string()
              << " (move or copy the two together); the next start folds it once there is room"
              << "\n";
    return false;
  }
}

}  // namespace vorel::operators
