// The statements of the search index (store/search_index.h), whose text
// differs by engine: the embedded engine keeps the grams in an FTS5 table
// without content (its rows are let go of by their old tokens), the server
// in a table of whole numbers under a GIN index (its rows by ID). The
// queue and the build's state are alike on both. Constants; any thread.
#pragma once

#include <string_view>

#include "db/dialect.h"

namespace vorel::store {

struct SearchStatements {
  // The queue rows of the first IDs waiting (every row of those IDs, by
  // SEQ): SEQ, ID and, on the embedded engine, OLD and the old NAME,
  // TOPIC, MESSAGE, LINE (else 0 and NULLs); LIMIT bound.
  std::string_view select_queue_batch;
  // An entry's grams added: ID, then its values (store/search_grams.h).
  std::string_view insert_grams;
  // An entry's grams let go of: ID, then (embedded engine) its old values.
  std::string_view delete_grams;
  // The whole index emptied.
  std::string_view delete_all_grams;
  // Many entries' grams added at once (empty: one insert_grams each): their
  // IDs and their values, each as an array (store/search_grams.h).
  std::string_view insert_grams_in_bulk;
  // Run as a build starts from nothing (text of one or more statements,
  // empty for none): what would slow its inserts is let go of.
  std::string_view before_build;
  // Run as the build's last step ends, its statement timeout lifted: the
  // GIN index made once over every row, far faster than entry by entry.
  std::string_view after_build;
  // Candidates not hidden, newest first, with their searched columns (ID,
  // NAME, TOPIC, MESSAGE, LINE): on the embedded engine by MATCH
  // expression, below this ID, LIMIT; on the server by the grams of one
  // window, from ID, below ID.
  std::string_view select_candidates;
  // Whether candidates are read one window of IDs at a time.
  bool by_windows = false;
};

inline constexpr SearchStatements kSqliteSearchStatements{
    "SELECT SEQ, ID, OLD, NAME, TOPIC, MESSAGE, LINE FROM sort_search_queue WHERE ID IN (SELECT ID "
    "FROM sort_search_queue ORDER BY SEQ LIMIT ?) ORDER BY SEQ",
    "INSERT INTO sort_search (rowid, GRAMS) VALUES (?, ?)",
    "INSERT INTO sort_search (sort_search, rowid, GRAMS) VALUES ('delete', ?, ?)",
    "INSERT INTO sort_search (sort_search) VALUES ('delete-all')",
    "",
    "",
    "",
    "SELECT e.ID, e.NAME, e.TOPIC, e.MESSAGE, e.LINE FROM sort_search s CROSS JOIN sort_entries e "
    "ON e.ID = s.rowid WHERE sort_search MATCH ? AND s.rowid < ? AND s.rowid NOT IN (SELECT ID "
    "FROM sort_hidden) ORDER BY s.rowid DESC LIMIT ?",
    false,
};

inline constexpr SearchStatements kPostgresSearchStatements{
    "SELECT SEQ, ID, 0, NULL, NULL, NULL, NULL FROM sort_search_queue WHERE ID IN (SELECT ID FROM "
    "sort_search_queue ORDER BY SEQ LIMIT ?) ORDER BY SEQ",
    "INSERT INTO sort_search (ID, GRAMS) VALUES (?, CAST(? AS integer[])) ON CONFLICT (ID) DO "
    "UPDATE SET GRAMS = EXCLUDED.GRAMS",
    "DELETE FROM sort_search WHERE ID = ?",
    "TRUNCATE sort_search",
    "INSERT INTO sort_search (ID, GRAMS) SELECT u.ID, CAST(u.GRAMS AS integer[]) FROM "
    "unnest(CAST(? AS bigint[]), CAST(? AS text[])) AS u (ID, GRAMS) ON CONFLICT (ID) DO UPDATE "
    "SET GRAMS = EXCLUDED.GRAMS",
    "DROP INDEX IF EXISTS sort_search_grams",
    // (As schema 6 makes it.)
    "SET LOCAL maintenance_work_mem = '256MB'; CREATE INDEX IF NOT EXISTS sort_search_grams ON "
    "sort_search USING gin (GRAMS) WITH (fastupdate = off)",
    // (The window's bounds as `ID + 0`: a plan made once for every value
    // would else walk the window's IDs by the key, testing each array.)
    "SELECT e.ID, e.NAME, e.TOPIC, e.MESSAGE, e.LINE FROM sort_search s JOIN sort_entries e ON "
    "e.ID = s.ID WHERE s.GRAMS @> CAST(? AS integer[]) AND s.ID + 0 >= ? AND s.ID + 0 < ? AND "
    "s.ID NOT IN (SELECT ID FROM sort_hidden) ORDER BY s.ID DESC",
    true,
};

inline const SearchStatements& SearchStatementsFor(db::Dialect dialect) {
  return dialect == db::Dialect::kPostgres ? kPostgresSearchStatements : kSqliteSearchStatements;
}

// Alike on both engines.
inline constexpr std::string_view kSelectSearchBuiltUpTo =
    "SELECT BUILT_UPTO, BUILT_UPTO IS NULL FROM sort_search_state WHERE ID = 1";
inline constexpr std::string_view kUpdateSearchBuiltUpTo =
    "UPDATE sort_search_state SET BUILT_UPTO = ? WHERE ID = 1";
inline constexpr std::string_view kSelectAnySearchQueued =
    "SELECT EXISTS (SELECT 1 FROM sort_search_queue)";
inline constexpr std::string_view kSelectSearchRestartQueued =
    "SELECT EXISTS (SELECT 1 FROM sort_search_queue WHERE ID IS NULL)";
inline constexpr std::string_view kDeleteSearchQueueRow =
    "DELETE FROM sort_search_queue WHERE SEQ = ?";
inline constexpr std::string_view kDeleteSearchQueueFrom =
    "DELETE FROM sort_search_queue WHERE ID > ? AND ID <= ?";
inline constexpr std::string_view kDeleteSearchQueueAbove =
    "DELETE FROM sort_search_queue WHERE ID > ?";
inline constexpr std::string_view kDeleteSearchQueue = "DELETE FROM sort_search_queue";
// An entry's searched columns: ID, NAME, TOPIC, MESSAGE, LINE; of one ID,
// and of the entries after an ID by ID (LIMIT bound).
inline constexpr std::string_view kSelectSearchedColumns =
    "SELECT ID, NAME, TOPIC, MESSAGE, LINE FROM sort_entries WHERE ID = ?";
inline constexpr std::string_view kSelectSearchedColumnsAfter =
    "SELECT ID, NAME, TOPIC, MESSAGE, LINE FROM sort_entries WHERE ID > ? ORDER BY ID LIMIT ?";
inline constexpr std::string_view kSelectEntriesAfterCount =
    "SELECT count(*) FROM (SELECT 1 FROM sort_entries WHERE ID > ? LIMIT ?) AS rows_after";
// The server's index: its newest entry below an ID.
inline constexpr std::string_view kSelectNewestIndexedBelow =
    "SELECT max(ID) FROM sort_search WHERE ID < ?";
// Entries among 32 IDs (NULL for none), all columns, newest first.
inline constexpr std::string_view kSelectEntriesAmong =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ID IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ORDER BY ID DESC";
inline constexpr std::size_t kEntriesAmongIds = 32;

}  // namespace vorel::store
