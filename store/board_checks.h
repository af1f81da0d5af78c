// What `vorel check` reads of a board apart from walking its rows: the
// engine's integrity check, the columns of `sort`, the triggers that keep
// the version row and the view's writes, the ranking's kept groups counted
// afresh, the posters whose EXPER is uneven, and the schema objects, with
// those of a fresh board to compare them with. The check compares each
// with what it should be and words what differs. Each call runs on the
// caller's connection and thread (inside its read transaction, but for
// FreshSchemaObjects); throws DatabaseError.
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

// A table, view, index or trigger of the database (on the server also a
// function), with the table an index or trigger is on and its definition
// as the engine words it.
struct SchemaObject {
  std::string type;
  std::string name;
  std::string table;  // empty for a table, view or function
  std::string definition;
  bool operator==(const SchemaObject&) const = default;
};

// Every schema object of the board's database but the engine's own, by
// type, name and table.
std::vector<SchemaObject> ReadSchemaObjects(db::Connection& db);

// The schema objects a board of this build has on `db`'s engine at the
// board's schema version (LayoutVersion, schema_version.h): a fresh board
// made by the numbered schema files, read back. The embedded engine makes
// it once a process and version in a temporary file ($TMPDIR); the server,
// in a schema of its own on `db`, in a transaction rolled back before the
// call returns. REQUIRES: no transaction under way on `db`.
std::vector<SchemaObject> FreshSchemaObjects(db::Connection& db);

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
