// Putting a board file (a backup, or any SQLite board) into a board on a
// database server: the file is copied to a temporary file, the copy checked
// as `vorel check` does, and only a copy without problems (or, told so,
// with none but schema objects not the board's) is copied into
// the server's board as `vorel copy` copies one (board_copy.h), in one
// transaction: all of it or, on a failure or stop, nothing. Only an empty
// board takes it (other servers may be serving it meanwhile, and no lock
// tells whether they are: a board in use is never replaced). Runs on the
// caller's thread; opens the file's connection itself.
#pragma once

#include <filesystem>
#include <vector>

#include "db/connection.h"
#include "operators/board_copy.h"
#include "operators/database_restore.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

// `kept` gets the file's problems that `options` let through: schema
// objects that are not the board's, which stay behind (only the board's
// rows are copied). REQUIRES: `board` open on the server's database, no
// transaction under way. Throws RestoreRefused (the file's problems),
// OperatorError (no such file, a board with entries), DatabaseError (not a
// database) and Stopped.
CopyReport RestoreIntoServer(const std::filesystem::path& file, db::Connection& board,
                             Progress& progress, const StopRequest& stop = {},
                             const RestoreOptions& options = {},
                             std::vector<Problem>* kept = nullptr);

}  // namespace vorel::operators
