// A backup of a board on a database server: the board's entries, hidden
// entries, bans and entry origins, read from one snapshot of the server
// (saves go on meanwhile), copied into a SQLite board file as `vorel copy`
// copies a board (board_copy.h). The copy is made in a temporary file
// beside the target, which is synced and renamed over the target only when
// whole; a stop or failure leaves the target as it was. The file is a
// board as `vorel restore` and `vorel copy` take it. Runs on the caller's
// thread; opens the file's connection itself.
#pragma once

#include <filesystem>

#include "db/connection.h"
#include "operators/database_backup.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

// REQUIRES: `board` open on the server's board, no transaction under way.
// Throws OperatorError, DatabaseError and Stopped.
BackupReport BackupServerBoard(db::Connection& board, const std::filesystem::path& target,
                               Progress& progress, const StopRequest& stop = {});

}  // namespace vorel::operators
