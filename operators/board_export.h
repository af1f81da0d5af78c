// Writing the board as JSON Lines: one line per entry (entry_json.h), in
// the board's order (ORDER1, then ID), so every reply comes after the entry
// it answers and the file reads like the board; then one line per row of
// the side tables: the hidden entries, the bans, the entry origins still
// kept, each table by ID. One read transaction, so saves may go on
// meanwhile and the file holds one state of the board.
// Runs on the caller's connection and thread.
#pragma once

#include <cstdint>
#include <ostream>

#include "db/connection.h"
#include "operators/board_rows.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

// The rows written. REQUIRES: `db` open on a board, no transaction under
// way. Throws DatabaseError, OperatorError (text that is not UTF-8, a
// failed write) and Stopped.
BoardRows ExportBoard(db::Connection& db, std::ostream& out, Progress& progress,
                      const StopRequest& stop = {});

}  // namespace vorel::operators
