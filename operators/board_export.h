// Writing the board as JSON Lines: one line per entry (entry_json.h), in
// the board's order (ORDER1, then ID), so every reply comes after the entry
// it answers and the file reads like the board. One read transaction, so
// saves may go on meanwhile and the file holds one state of the board.
// Runs on the caller's connection and thread.
#pragma once

#include <cstdint>
#include <ostream>

#include "db/connection.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

// The number of entries written. REQUIRES: `db` open on a board, no
// transaction under way. Throws DatabaseError, OperatorError (text that is
// not UTF-8, a failed write) and Stopped.
std::int64_t ExportBoard(db::Connection& db, std::ostream& out, Progress& progress,
                         const StopRequest& stop = {});

}  // namespace vorel::operators
