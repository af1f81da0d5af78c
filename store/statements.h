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
inline constexpr std::string_view kCreatePosterIndex =
    "CREATE INDEX IF NOT EXISTS sort_name_mail ON sort (NAME, MAIL)";

// The board: the first N entries in thread order (N bound), all columns.
inline constexpr std::string_view kSelectFirstEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort ORDER BY ORDER1 ASC LIMIT ?";
// The ranking: every poster's rows by experience, then name.
inline constexpr std::string_view kSelectRanking =
    "SELECT NAME, EXPER FROM sort ORDER BY EXPER DESC, NAME ASC";

// A save: the poster's rows (NAME, MAIL bound) in thread order, all columns.
inline constexpr std::string_view kSelectPosterEntries =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE NAME = ? AND MAIL = ? ORDER BY ORDER1 ASC";
// A save: the smallest thread key, read as "order1".
inline constexpr std::string_view kSelectSmallestKey =
    "SELECT ORDER1 FROM sort ORDER BY ORDER1 ASC LIMIT 1";
// A reply: the entry it answers (ID bound), all columns.
inline constexpr std::string_view kSelectEntryById =
    "SELECT ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, EXPER, PRO, ICQ "
    "FROM sort WHERE ID = ?";
// A new thread: NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ.
inline constexpr std::string_view kInsertThreadStart =
    "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER, PRO, ICQ) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
// A reply: NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ.
inline constexpr std::string_view kInsertReply =
    "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, LINE, EXPER, PRO, ICQ) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace vorel::store
