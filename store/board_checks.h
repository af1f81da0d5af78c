// What `vorel check` reads of a board apart from walking its rows: the
// engine's integrity check, the columns of `sort`, the triggers that keep
// the version row and the view's writes, the ranking's kept groups counted
// afresh, and the posters whose EXPER is uneven. The check compares each
// with what it should be and words what differs. Each call runs on the
// caller's connection and thread (inside its read transaction); throws
// DatabaseError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/value.h"
#include "db/connection.h"

namespace vorel::store {

// The lines of the engine's integrity check that name a fault; none on a
// database server, which keeps its pages whole itself.
std::vector<std::string> IntegrityFaults(db::Connection& db);

// The names of the columns of `sort`, in the table's order.
std::vector<std::string> BoardColumns(db::Connection& db);

// The version row's triggers and the view's write triggers: how many are
// there and working, and how many the board has.
struct TriggerCounts {
  std::int64_t version_found = 0;
  std::int64_t version_expected = 0;
  std::int64_t write_found = 0;
  std::int64_t write_expected = 0;
};
TriggerCounts CountTableTriggers(db::Connection& db);

// How many of the ranking's kept groups differ from the rows' (0: none).
std::int64_t CountRankingFaults(db::Connection& db);

// How many rows of `sort_entries` hold a raise count (RAISED) ahead of
// their poster's in `sort_posters` (or any but 0 with no poster's row): a
// save never leaves one, a tool writing those tables directly may.
std::int64_t CountRowsAheadOfTheirPoster(db::Connection& db);

// A poster (same NAME and MAIL, neither null) whose rows do not all hold
// one EXPER of at least their number.
struct UnevenPoster {
  std::string name;
  std::string mail;
  std::int64_t rows = 0;
  std::int64_t counted = 0;  // rows with an EXPER
  Value least;               // the least EXPER and the greatest
  Value greatest;
};
std::vector<UnevenPoster> FindUnevenPosters(db::Connection& db);

}  // namespace vorel::store
