// Copying a board from one database to another (SQLite and PostgreSQL in
// either direction): every entry of `sort` with all thirteen columns and
// its ID, as an import checks and stores them, and the rows of the side
// tables (hidden entries, bans, entry origins, moderators and the
// moderation log, never sessions) the source has, all in one
// transaction on the target, read from one snapshot of the source. A target
// with entries or side rows is refused; a stop or failure leaves it as it
// was. Afterwards the target is counted and checked as `vorel check` does.
// Runs on the caller's connections and thread.
#pragma once

#include <cstdint>

#include "db/connection.h"
#include "operators/board_check.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

struct CopyReport {
  std::int64_t entries = 0;  // copied
  std::int64_t hidden = 0;
  std::int64_t bans = 0;
  std::int64_t origins = 0;
  std::int64_t moderators = 0;
  std::int64_t moderation_log = 0;
  std::int64_t target_entries = 0;  // counted in the target after the copy
  CheckReport check;                // of the target after the copy
  bool ok() const { return target_entries == entries && check.ok(); }
};

// Why a source is refused that has no table `sort`.
inline constexpr const char* kNoBoardInSource = "the source has no board (no table sort)";

// REQUIRES: both open on different databases, no transaction under way on
// either. Throws OperatorError (no board in the source, a target in use),
// ImportError, DatabaseError and Stopped, each leaving the target as it was.
CopyReport CopyBoard(db::Connection& from, db::Connection& to, Progress& progress,
                     const StopRequest& stop = {});

}  // namespace vorel::operators
