// The statement texts the store and the board send to the database, in one
// place, with the positions of the message table's columns. Every value from
// a request goes to a "?" placeholder; nothing is pasted into the text.
// Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace vorel::store {

// Positions of the columns of `sort` in a select of all thirteen, which is
// also the table's own column order.
namespace sort_column {
inline constexpr int kId = 0;
inline constexpr int kName = 1;
inline constexpr int kMail = 2;
inline constexpr int kTopic = 3;
inline constexpr int kMessage = 4;
inline constexpr int kOrder1 = 5;
inline constexpr int kOrder2 = 6;
inline constexpr int kOrder3 = 7;
inline constexpr int kAdddate = 8;
inline constexpr int kLine = 9;
inline constexpr int kExper = 10;
inline constexpr int kPro = 11;
inline constexpr int kIcq = 12;
inline constexpr int kCount = 13;
}  // namespace sort_column

// The table and its indexes, each created only where it is missing. Text
// compares by character code (binary collation), so ORDER1's text order is
// the board's order.
inline constexpr std::string_view kCreateMessageTable =
    "CREATE TABLE IF NOT EXISTS sort ("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "NAME TEXT COLLATE BINARY, "
    "MAIL TEXT COLLATE BINARY, "
    "TOPIC TEXT COLLATE BINARY, "
    "MESSAGE TEXT COLLATE BINARY, "
    "ORDER1 TEXT COLLATE BINARY, "
    "ORDER2 INTEGER DEFAULT 0, "
    "ORDER3 INTEGER DEFAULT 0, "
    "ADDDATE TEXT DEFAULT (datetime('now', 'localtime')), "
    "LINE TEXT COLLATE BINARY, "
    "EXPER INTEGER, "
    "PRO TEXT COLLATE BINARY, "
    "ICQ INTEGER)";
inline constexpr std::string_view kCreateOrder1Index =
    "CREATE INDEX IF NOT EXISTS sort_order1 ON sort (ORDER1)";
inline constexpr std::string_view kCreateRankingIndex =
    "CREATE INDEX IF NOT EXISTS sort_exper_name ON sort (EXPER DESC, NAME)";
// A poster's rows in thread order, for the save's raise and its read of
// the last row. (Tables made before it have sort_name_mail on NAME, MAIL,
// which serves the raise alike; the read then walks the poster's rows.)
inline constexpr std::string_view kCreatePosterIndex =
    "CREATE INDEX IF NOT EXISTS sort_poster ON sort (NAME, MAIL, ORDER1)";

// The table's version row: `stamp` tells this database from one made
// afresh at the same place, `version` grows with every change to `sort`,
// `entries` is its number of rows and `reorders` grows with every change
// that can move an entry in the listing other than a new row (a delete, a
// new ORDER1 or ID). Triggers keep them right for every insert, update and
// delete, also those made with other tools, whatever their settings: a
// REPLACE drops the row it overwrites without firing delete triggers unless
// the writer's connection has recursive_triggers on, so a BEFORE trigger
// notes that row's ID in `replacing`, and the row's AFTER trigger counts it
// as dropped unless the delete trigger has already done so (and cleared it).
inline constexpr std::string_view kVersionTable = "sort_version";
inline constexpr std::string_view kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS sort_version ("
    "ID INTEGER PRIMARY KEY CHECK (ID = 1), "
    "STAMP INTEGER NOT NULL, "
    "VERSION INTEGER NOT NULL, "
    "ENTRIES INTEGER NOT NULL, "
    "REORDERS INTEGER NOT NULL DEFAULT 0, "
    "REPLACING INTEGER)";
inline constexpr std::string_view kFillVersionRow =
    "INSERT INTO sort_version (ID, STAMP, VERSION, ENTRIES, REORDERS) "
    "SELECT 1, random(), 1, (SELECT count(*) FROM sort), 0 "
    "WHERE NOT EXISTS (SELECT 1 FROM sort_version WHERE ID = 1)";
inline constexpr std::string_view kDropVersionRow = "DELETE FROM sort_version";
// A version table made by an earlier build has no REPLACING column (nor,
// earlier still, REORDERS): its triggers miss what a REPLACE drops.
inline constexpr std::string_view kCountReplacingColumn =
    "SELECT count(*) FROM pragma_table_info('sort_version') WHERE name = 'REPLACING'";
inline constexpr std::string_view kDropVersionTable = "DROP TABLE sort_version";
inline constexpr std::string_view kCountVersionTriggers =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'sort' AND name IN "
    "('sort_version_insert_over', 'sort_version_insert', 'sort_version_update_over', "
    "'sort_version_update', 'sort_version_reorder', 'sort_version_delete')";
inline constexpr std::string_view kDropVersionTriggers[] = {
    "DROP TRIGGER IF EXISTS sort_version_insert_over",
    "DROP TRIGGER IF EXISTS sort_version_insert",
    "DROP TRIGGER IF EXISTS sort_version_update_over",
    "DROP TRIGGER IF EXISTS sort_version_update",
    "DROP TRIGGER IF EXISTS sort_version_reorder",
    "DROP TRIGGER IF EXISTS sort_version_delete"};
inline constexpr std::string_view kCreateVersionTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS sort_version_insert_over BEFORE INSERT ON sort "
    "WHEN EXISTS (SELECT 1 FROM sort WHERE ID = NEW.ID) BEGIN "
    "UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_insert AFTER INSERT ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, "
    "ENTRIES = ENTRIES + 1 - (REPLACING IS NEW.ID), "
    "REORDERS = REORDERS + (REPLACING IS NEW.ID), REPLACING = NULL WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_update_over BEFORE UPDATE OF ID ON sort "
    "WHEN NEW.ID IS NOT OLD.ID AND EXISTS (SELECT 1 FROM sort WHERE ID = NEW.ID) BEGIN "
    "UPDATE sort_version SET REPLACING = NEW.ID WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_update AFTER UPDATE ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, "
    "ENTRIES = ENTRIES - (REPLACING IS NEW.ID AND NEW.ID IS NOT OLD.ID), REPLACING = NULL "
    "WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_reorder AFTER UPDATE OF ORDER1, ID ON sort BEGIN "
    "UPDATE sort_version SET REORDERS = REORDERS + 1 WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_version_delete AFTER DELETE ON sort BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1, ENTRIES = ENTRIES - 1, "
    "REORDERS = REORDERS + 1, "
    "REPLACING = CASE WHEN REPLACING IS OLD.ID THEN NULL ELSE REPLACING END WHERE ID = 1; END"};
inline constexpr std::string_view kSelectVersion =
    "SELECT STAMP, VERSION, ENTRIES, REORDERS FROM sort_version WHERE ID = 1";
inline constexpr std::string_view kCountEntries = "SELECT count(*) FROM sort";

// The board page's own reads, each by an index: the page's entries and
// the one after them (LIMIT, OFFSET bound), all columns.
inline constexpr std::string_view kSelectPageEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1, ID LIMIT ? OFFSET ?";
// The same from a known entry on: (ORDER1, ID) of that entry, then LIMIT,
// OFFSET. Entries with a null ORDER1 come first in the listing, never here.
inline constexpr std::string_view kSelectPageEntriesFrom =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE (ORDER1, ID) >= (?, ?) ORDER BY ORDER1, ID LIMIT ? OFFSET ?";
// Finding entries of the listing to seek from: the entries with a null
// ORDER1; the first entry with one after OFFSET; the entry OFFSET entries
// after a known one; the newest ID; rows newer than an ID, in all and
// before a known entry.
inline constexpr std::string_view kCountNullOrder1 =
    "SELECT count(*) FROM sort WHERE ORDER1 IS NULL";
inline constexpr std::string_view kSelectFirstAnchor =
    "SELECT ORDER1, ID FROM sort WHERE ORDER1 IS NOT NULL ORDER BY ORDER1, ID LIMIT 1 OFFSET ?";
inline constexpr std::string_view kSelectNextAnchor =
    "SELECT ORDER1, ID FROM sort WHERE (ORDER1, ID) > (?, ?) ORDER BY ORDER1, ID LIMIT 1 OFFSET ?";
inline constexpr std::string_view kSelectLargestId = "SELECT max(ID) FROM sort";
inline constexpr std::string_view kCountRowsAfterId = "SELECT count(*) FROM sort WHERE ID > ?";
// (The test on ORDER1 sits in a CASE so that the rows are found by ID, not
// by walking the ORDER1 index up to the entry.)
inline constexpr std::string_view kCountRowsAfterIdBefore =
    "SELECT count(*) FROM sort WHERE ID > ? AND "
    "CASE WHEN ORDER1 IS NULL OR (ORDER1, ID) < (?, ?) THEN 1 ELSE 0 END = 1";
// The ranking's first row, and the first row of the next (EXPER, NAME)
// group after a known one; a null EXPER sorts last, a null NAME first.
inline constexpr std::string_view kRankingFirst =
    "SELECT NAME, EXPER FROM sort ORDER BY EXPER DESC, NAME ASC LIMIT 1";
inline constexpr std::string_view kRankingNextName =
    "SELECT NAME, EXPER FROM sort WHERE EXPER = ? AND NAME > ? ORDER BY EXPER DESC, NAME ASC "
    "LIMIT 1";
inline constexpr std::string_view kRankingFirstNamed =
    "SELECT NAME, EXPER FROM sort WHERE EXPER = ? AND NAME IS NOT NULL "
    "ORDER BY EXPER DESC, NAME ASC LIMIT 1";
inline constexpr std::string_view kRankingLowerExper =
    "SELECT NAME, EXPER FROM sort WHERE EXPER < ? ORDER BY EXPER DESC, NAME ASC LIMIT 1";
inline constexpr std::string_view kRankingNullExper =
    "SELECT NAME, EXPER FROM sort WHERE EXPER IS NULL ORDER BY EXPER DESC, NAME ASC LIMIT 1";
inline constexpr std::string_view kRankingNullExperNextName =
    "SELECT NAME, EXPER FROM sort WHERE EXPER IS NULL AND NAME > ? "
    "ORDER BY EXPER DESC, NAME ASC LIMIT 1";
inline constexpr std::string_view kRankingNullExperFirstNamed =
    "SELECT NAME, EXPER FROM sort WHERE EXPER IS NULL AND NAME IS NOT NULL "
    "ORDER BY EXPER DESC, NAME ASC LIMIT 1";

// A save: every row of the poster (NAME, MAIL bound, compared exactly)
// gets its EXPER read as a whole number, plus 1. What is no whole number
// counts as 0, so a NULL becomes 1; a real is rounded to the nearest whole
// number, halves to the even one, and counts as 0 from 9.2e18 on; a text
// in this INTEGER column is never a whole number (the column's affinity
// has made any such text an integer). A BLOB, which nothing writes there,
// counts as 0 too.
inline constexpr std::string_view kRaisePosterEntries =
    "UPDATE sort SET EXPER = CASE "
    "WHEN typeof(EXPER) = 'integer' THEN EXPER + 1 "
    "WHEN typeof(EXPER) = 'real' AND abs(EXPER) < 9.2e18 THEN CAST(EXPER AS INTEGER) + 1 + CASE "
    "WHEN abs(EXPER - CAST(EXPER AS INTEGER)) > 0.5 OR (abs(EXPER - CAST(EXPER AS INTEGER)) = 0.5 "
    "AND CAST(EXPER AS INTEGER) % 2 <> 0) THEN (CASE WHEN EXPER < 0 THEN -1 ELSE 1 END) "
    "ELSE 0 END "
    "ELSE 1 END "
    "WHERE NAME = ? AND MAIL = ?";
// A save: the EXPER of the poster's last row in thread order (NAME, MAIL
// bound); of rows with equal ORDER1 the newest is last.
inline constexpr std::string_view kSelectPosterLastCount =
    "SELECT EXPER FROM sort WHERE NAME = ? AND MAIL = ? ORDER BY ORDER1 DESC, ID DESC LIMIT 1";
// A save: the smallest thread key, read as "order1".
inline constexpr std::string_view kSelectSmallestKey =
    "SELECT ORDER1 FROM sort ORDER BY ORDER1 ASC LIMIT 1";
// A reply: the entry it answers (ID bound), all columns.
inline constexpr std::string_view kSelectEntryById =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ID = ?";
// A save: the ID of the row it has just inserted on this connection.
inline constexpr std::string_view kSelectInsertedId = "SELECT last_insert_rowid()";
// A new thread: NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ.
inline constexpr std::string_view kInsertThreadStart =
    "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// A reply: NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ.
inline constexpr std::string_view kInsertReply =
    "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace vorel::store
