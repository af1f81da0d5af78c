// Checking a board's database: what `vorel check` and `vorel restore` find.
// In one read transaction (saves may go on meanwhile) it checks:
//  - the engine's integrity check (SQLite's; the server has none to run);
//  - the schema objects: every table, view, index and trigger (on the
//    server also function) one that a board of this build at the board's
//    schema version has, with the same definition, as the schema files make
//    them in a fresh board (store/board_checks.h; made before the read
//    transaction) - another tool's trigger on the entries could delete
//    every save;
//  - the table `sort` with its thirteen columns in order;
//  - the version row (table sort_version, all of its triggers, and its entry
//    count against the rows of `sort`);
//  - the keys, walking the entries in ORDER1 order: every ORDER1 present and
//    unique; a root key (no "-") six digits, or one of the board's longer
//    ones (store/thread_keys.h); a reply's last part a plain number and its
//    parent (its ORDER1 less the last "-N") an entry; ORDER2
//    the number of "-" in ORDER1; ORDER3 the number of direct replies;
//  - experience per poster (rows with the same NAME and MAIL, neither null):
//    one common EXPER on all of them, and not below their number of rows.
//    Each save raises every earlier row of the poster by one and gives the
//    new row the raised value of the last of them in ORDER1 order, so rows
//    that once held one value keep holding one value; a row edited by hand
//    stays apart for good, which is what is reported. The common value
//    counts the poster's saves, so it may exceed the rows (an entry removed
//    later, or a save that failed after raising the count on the old
//    platform) but never fall below them.
// Reads only; runs on the caller's connection and thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

struct Problem {
  std::string kind;                // "integrity", "schema", "table", "version", "key", "depth",
                                   // "replies", "experience"
  std::optional<std::int64_t> id;  // the entry it concerns, when one
  std::string text;                // one line, naming the entry or poster

  bool operator==(const Problem&) const = default;
};

struct CheckReport {
  std::int64_t entries = 0;
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

// REQUIRES: `db` open, no transaction under way. Throws DatabaseError, and
// Stopped when `stop` asks.
CheckReport CheckBoard(db::Connection& db, Progress& progress, const StopRequest& stop = {});

// What `vorel check` prints of a board of schema version `schema`:
// "schema: version 7", a line per problem, and "ok: 2 entries" when none.
std::string CheckText(std::int64_t schema, const CheckReport& report);

}  // namespace vorel::operators
