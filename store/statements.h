// The statement texts the store and the board send to the database, in one
// place, with the positions of the message table's columns; each is in the
// SQL every engine takes (orders say where nulls go, ties are broken by ID).
// Every value from a request goes to a "?" placeholder; nothing is pasted
// into the text. Constants only; safe from any thread.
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

// The table's version row (the table and its triggers are each engine's:
// store/schema_files.h): `stamp` tells this database from one made afresh at
// the same place, `version` grows with every change to `sort`, `entries` is
// its number of rows and `reorders` grows with every change that can move
// an entry in the listing other than a new row (a delete, a new ORDER1 or
// ID). Triggers keep them right for every insert, update and delete, also
// those made with other tools.
inline constexpr std::string_view kVersionTable = "sort_version";
inline constexpr std::string_view kSelectVersion =
    "SELECT STAMP, VERSION, ENTRIES, REORDERS FROM sort_version WHERE ID = 1";
inline constexpr std::string_view kCountEntries = "SELECT count(*) FROM sort";

// Whole-board passes in the board's order (ORDER1, one without it first,
// then ID), by the ORDER1 index: every entry with all columns (an export, a
// copy), and every entry's ID and keys (the check).
inline constexpr std::string_view kSelectEveryEntry =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1 NULLS FIRST, ID";
inline constexpr std::string_view kSelectEveryEntryKeys =
    "SELECT ID, ORDER1, ORDER2, ORDER3 FROM sort ORDER BY ORDER1 NULLS FIRST, ID";
// The check: the posters (NAME, MAIL, neither null) whose rows do not all
// hold one EXPER of at least their number of rows: NAME, MAIL, rows, rows
// with an EXPER, the least and the greatest EXPER.
inline constexpr std::string_view kSelectUnevenPosters =
    "SELECT NAME, MAIL, count(*), count(EXPER), min(EXPER), max(EXPER) FROM sort "
    "WHERE NAME IS NOT NULL AND MAIL IS NOT NULL GROUP BY NAME, MAIL "
    "HAVING count(EXPER) < count(*) OR min(EXPER) <> max(EXPER) OR min(EXPER) < count(*)";

// The board page's own reads, each by an index: the page's entries and
// the one after them (LIMIT, OFFSET bound), all columns.
inline constexpr std::string_view kSelectPageEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1 NULLS FIRST, ID LIMIT ? OFFSET ?";
// The same from a known entry on: (ORDER1, ID) of that entry, then LIMIT,
// OFFSET. Entries with a null ORDER1 come first in the listing, never here.
inline constexpr std::string_view kSelectPageEntriesFrom =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE (ORDER1, ID) >= (?, ?) ORDER BY ORDER1 NULLS FIRST, ID LIMIT ? OFFSET ?";
// The feed's read: the newest entries by ID, all columns, LIMIT bound.
// (Entries a moderator hid are to be left out here, in the statement, so
// the feed still holds as many shown entries.)
inline constexpr std::string_view kSelectNewestEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ID NOT IN (SELECT ID FROM sort_hidden) ORDER BY ID DESC LIMIT ?";
// Finding entries of the listing to seek from: the entries with a null
// ORDER1; the first entry with one after OFFSET; the entry OFFSET entries
// after a known one; the newest ID; rows newer than an ID, in all and
// before a known entry.
inline constexpr std::string_view kCountNullOrder1 =
    "SELECT count(*) FROM sort WHERE ORDER1 IS NULL";
inline constexpr std::string_view kSelectFirstAnchor =
    "SELECT ORDER1, ID FROM sort WHERE ORDER1 IS NOT NULL ORDER BY ORDER1 NULLS FIRST, ID LIMIT 1 "
    "OFFSET ?";
inline constexpr std::string_view kSelectNextAnchor =
    "SELECT ORDER1, ID FROM sort WHERE (ORDER1, ID) > (?, ?) ORDER BY ORDER1 NULLS FIRST, ID LIMIT "
    "1 OFFSET ?";
inline constexpr std::string_view kSelectLargestId = "SELECT max(ID) FROM sort";
inline constexpr std::string_view kCountRowsAfterId = "SELECT count(*) FROM sort WHERE ID > ?";
// (The test on ORDER1 sits in a CASE so that the rows are found by ID, not
// by walking the ORDER1 index up to the entry.)
inline constexpr std::string_view kCountRowsAfterIdBefore =
    "SELECT count(*) FROM sort WHERE ID > ? AND "
    "CASE WHEN ORDER1 IS NULL OR (ORDER1, ID) < (?, ?) THEN 1 ELSE 0 END = 1";
// The ranking's first row, and the first row of the next (EXPER, NAME)
// group after a known one; a null EXPER sorts last, a null NAME first. The
// groups are kept by the table's triggers (store/table_schema.h), one row
// each, so a seek finds the next group however many rows it has.
inline constexpr std::string_view kRankingFirst =
    "SELECT NAME, EXPER FROM sort_ranking ORDER BY EXPER DESC NULLS LAST, NAME ASC NULLS FIRST "
    "LIMIT 1";
inline constexpr std::string_view kRankingNextName =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER = ? AND NAME > ? ORDER BY EXPER DESC NULLS "
    "LAST, "
    "NAME ASC NULLS FIRST "
    "LIMIT 1";
inline constexpr std::string_view kRankingFirstNamed =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER = ? AND NAME IS NOT NULL "
    "ORDER BY EXPER DESC NULLS LAST, NAME ASC NULLS FIRST LIMIT 1";
inline constexpr std::string_view kRankingLowerExper =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER < ? ORDER BY EXPER DESC NULLS LAST, NAME ASC "
    "NULLS "
    "FIRST LIMIT 1";
inline constexpr std::string_view kRankingNullExper =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER IS NULL ORDER BY EXPER DESC NULLS LAST, NAME "
    "ASC "
    "NULLS FIRST LIMIT 1";
inline constexpr std::string_view kRankingNullExperNextName =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER IS NULL AND NAME > ? "
    "ORDER BY EXPER DESC NULLS LAST, NAME ASC NULLS FIRST LIMIT 1";
inline constexpr std::string_view kRankingNullExperFirstNamed =
    "SELECT NAME, EXPER FROM sort_ranking WHERE EXPER IS NULL AND NAME IS NOT NULL "
    "ORDER BY EXPER DESC NULLS LAST, NAME ASC NULLS FIRST LIMIT 1";

// A save raises EXPER on every row of the poster (NAME, MAIL bound,
// compared exactly) with the engine's statements (TableSchema::
// raise_poster_entries). Then: the EXPER of the poster's last row in thread
// order (NAME, MAIL bound); of rows with equal ORDER1 the newest is last.
inline constexpr std::string_view kSelectPosterLastCount =
    "SELECT EXPER FROM sort WHERE NAME = ? AND MAIL = ? ORDER BY ORDER1 DESC NULLS LAST, ID DESC "
    "LIMIT 1";
// A new thread: the keys that begin with a digit, the range of the ORDER1
// index from just after the bound key up to ":", in the index's order, so
// many at a time (store/save_entry.h: the first whose root is a root key the
// board hands out numbers the thread; the others are passed over).
// The first so many are read with the bound written in (the statement
// every new thread runs, planned for its own bound, not a generic one).
inline constexpr std::string_view kSelectFirstDigitKeys =
    "SELECT ORDER1 FROM sort WHERE ORDER1 > '/' AND ORDER1 < ':' ORDER BY ORDER1 NULLS FIRST, ID "
    "LIMIT 32";
inline constexpr std::string_view kSelectDigitKeysAfter =
    "SELECT ORDER1 FROM sort WHERE ORDER1 > ? AND ORDER1 < ':' ORDER BY ORDER1 NULLS FIRST, ID "
    "LIMIT 32";
// A thread page: the entries whose ORDER1 lies from the thread's root key
// (bound) up to the key just after every key of its replies (bound), by
// the ORDER1 index, all columns; and the entries before one in the
// listing: those with a null ORDER1 and a smaller ID (ID bound), or those
// before its (ORDER1, ID) (bound).
inline constexpr std::string_view kSelectKeyRange =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ORDER1 >= ? AND ORDER1 < ? ORDER BY ORDER1 NULLS FIRST, ID";
inline constexpr std::string_view kCountNullOrder1Before =
    "SELECT count(*) FROM sort WHERE ORDER1 IS NULL AND ID < ?";
inline constexpr std::string_view kCountEntriesBefore =
    "SELECT count(*) FROM sort WHERE (ORDER1, ID) < (?, ?)";
// The same from a known entry on (its ORDER1, ID bound first).
inline constexpr std::string_view kCountEntriesBetween =
    "SELECT count(*) FROM sort WHERE (ORDER1, ID) >= (?, ?) AND (ORDER1, ID) < (?, ?)";
// A reply: the entry it answers (ID bound), all columns.
inline constexpr std::string_view kSelectEntryById =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ID = ?";
// A parent's count of replies (ORDER3, then ID bound), in the rows' table.
inline constexpr std::string_view kSetReplyCount =
    "UPDATE sort_entries SET ORDER3 = ? WHERE ID = ?";
// A new thread: NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ,
// then NAME and MAIL again (the row holds EXPER as of the poster's raises);
// yields the new row's ID. Into the rows' own table, so the columns left
// out take their defaults.
inline constexpr std::string_view kInsertThreadStart =
    "INSERT INTO sort_entries (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ, RAISED) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?)) RETURNING ID";
// A reply: NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ,
// then NAME and MAIL again; yields the new row's ID.
inline constexpr std::string_view kInsertReply =
    "INSERT INTO sort_entries (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ, "
    "RAISED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?)) RETURNING ID";

}  // namespace vorel::store
