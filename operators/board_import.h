// Putting entries into the board: every entry of a source in one
// transaction, so an import stores all of them or, on the first bad line
// or a stop, none. Each entry keeps its ID and keys. Refused, naming the
// line: a duplicate ID or ORDER1 (against the board or an earlier line),
// an ORDER2 other than the number of "-" in ORDER1, a reply whose parent
// (its ORDER1 less the last "-N") is neither in the board nor on an earlier
// line, and whatever the source finds malformed. Into a board that already
// has entries only with `append`. Rows go in with plain INSERTs, many to a
// statement, so the version row's triggers count them and the next page
// view shows them.
// Runs on the caller's connection and thread.
#pragma once

#include <cstdint>

#include "db/connection.h"
#include "operators/board_rows.h"
#include "operators/entry_source.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

struct ImportOptions {
  // Adds to a board that already has entries, instead of refusing.
  bool append = false;
  // The input's size in bytes, when known: the progress line then tells
  // the entries to come from the bytes left.
  std::int64_t input_bytes = 0;
};

// The rows stored. REQUIRES: `db` open, no transaction under way. Throws
// ImportError, OperatorError, DatabaseError and Stopped, each leaving the
// board as it was.
BoardRows ImportEntries(db::Connection& db, EntrySource& source, const ImportOptions& options,
                        Progress& progress, const StopRequest& stop = {});

// The same checks and inserts of the entries (not the side rows) inside
// the caller's transaction, which it commits or rolls back (a copy adds
// its side tables to it); the number of entries stored. `input_bytes`
// as in ImportOptions. REQUIRES: a write transaction under way on `db`, the
// message table made. Throws as ImportEntries does; ends with a stop check.
std::int64_t ImportEntriesWithin(db::Connection& db, EntrySource& source, Progress& progress,
                                 const StopRequest& stop, std::int64_t input_bytes = 0);

}  // namespace vorel::operators
