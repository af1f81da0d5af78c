// The statement texts of the board's side tables, beside `sort` and never
// in it (an older database keeps opening): where and when each entry was
// posted, the bans, the hidden entries. Every value goes to a "?"
// placeholder. Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace vorel::store {

// Where each entry came from: the client's address, the moment of the save
// (seconds since 1970 UTC) and the entry it answers (NULL for a new thread).
// A row goes with its entry's save and is erased once older than the board
// keeps addresses; the save's rate limit counts these rows.
inline constexpr std::string_view kCreateOriginTable =
    "CREATE TABLE IF NOT EXISTS sort_origin ("
    "ID INTEGER PRIMARY KEY, "
    "ADDRESS TEXT NOT NULL, "
    "POSTED INTEGER NOT NULL, "
    "PARENT INTEGER)";
inline constexpr std::string_view kCreateOriginAddressIndex =
    "CREATE INDEX IF NOT EXISTS sort_origin_address ON sort_origin (ADDRESS, POSTED)";
inline constexpr std::string_view kCreateOriginPostedIndex =
    "CREATE INDEX IF NOT EXISTS sort_origin_posted ON sort_origin (POSTED)";
// ID, ADDRESS, POSTED, PARENT.
inline constexpr std::string_view kInsertOrigin =
    "INSERT OR REPLACE INTO sort_origin (ID, ADDRESS, POSTED, PARENT) VALUES (?, ?, ?, ?)";
// Saves from an address (bound) since a moment (bound): how many, the oldest.
inline constexpr std::string_view kSelectSavesSince =
    "SELECT count(*), min(POSTED) FROM sort_origin WHERE ADDRESS = ? AND POSTED >= ?";
inline constexpr std::string_view kDeleteOriginsBefore = "DELETE FROM sort_origin WHERE POSTED < ?";
// The newest entry with the same address, parent, name, mail, topic and
// stored message, saved since a moment: ADDRESS, POSTED, PARENT, NAME, MAIL,
// TOPIC, MESSAGE bound. Its ID, ORDER1, ORDER2 and EXPER.
inline constexpr std::string_view kSelectSameEntrySince =
    "SELECT s.ID, s.ORDER1, s.ORDER2, s.EXPER FROM sort_origin o JOIN sort s ON s.ID = o.ID "
    "WHERE o.ADDRESS = ? AND o.POSTED >= ? AND o.PARENT IS ? AND s.NAME = ? AND s.MAIL = ? "
    "AND s.TOPIC = ? AND s.MESSAGE = ? ORDER BY o.POSTED DESC, s.ID DESC LIMIT 1";

// The bans: KIND is "address", "name", "mail" or "word"; EXPIRES (seconds
// since 1970 UTC) NULL for a ban that holds until removed.
inline constexpr std::string_view kCreateBanTable =
    "CREATE TABLE IF NOT EXISTS sort_ban ("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "KIND TEXT NOT NULL, "
    "VALUE TEXT NOT NULL, "
    "REASON TEXT NOT NULL DEFAULT '', "
    "ADDED INTEGER NOT NULL, "
    "EXPIRES INTEGER)";
// KIND, VALUE, REASON, ADDED, EXPIRES.
inline constexpr std::string_view kInsertBan =
    "INSERT INTO sort_ban (KIND, VALUE, REASON, ADDED, EXPIRES) VALUES (?, ?, ?, ?, ?)";
inline constexpr std::string_view kDeleteBan = "DELETE FROM sort_ban WHERE ID = ?";
inline constexpr std::string_view kCountBan = "SELECT count(*) FROM sort_ban WHERE ID = ?";
// Every ban, oldest first: ID, KIND, VALUE, REASON, ADDED, EXPIRES.
inline constexpr std::string_view kSelectBans =
    "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban ORDER BY ID";
// The bans in force at a moment (bound), oldest first.
inline constexpr std::string_view kSelectBansInForce =
    "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban "
    "WHERE EXPIRES IS NULL OR EXPIRES > ? ORDER BY ID";

// The hidden entries: their rows stay in `sort`, their cards show a
// placeholder. Every change here counts as a change of the board in its
// version row, whoever makes it, so kept pages are made afresh.
inline constexpr std::string_view kCreateHiddenTable =
    "CREATE TABLE IF NOT EXISTS sort_hidden ("
    "ID INTEGER PRIMARY KEY, "
    "REASON TEXT NOT NULL DEFAULT '', "
    "HIDDEN_AT INTEGER NOT NULL)";
inline constexpr std::string_view kCreateHiddenTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS sort_hidden_insert AFTER INSERT ON sort_hidden BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_hidden_update AFTER UPDATE ON sort_hidden BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1; END",
    "CREATE TRIGGER IF NOT EXISTS sort_hidden_delete AFTER DELETE ON sort_hidden BEGIN "
    "UPDATE sort_version SET VERSION = VERSION + 1 WHERE ID = 1; END"};
// ID, REASON, HIDDEN_AT; an entry hidden again keeps its first reason and time.
inline constexpr std::string_view kInsertHidden =
    "INSERT OR IGNORE INTO sort_hidden (ID, REASON, HIDDEN_AT) VALUES (?, ?, ?)";
inline constexpr std::string_view kDeleteHidden = "DELETE FROM sort_hidden WHERE ID = ?";
inline constexpr std::string_view kSelectAnyHidden = "SELECT EXISTS (SELECT 1 FROM sort_hidden)";
inline constexpr std::string_view kSelectIsHidden = "SELECT count(*) FROM sort_hidden WHERE ID = ?";
inline constexpr std::string_view kSelectEntryExists = "SELECT count(*) FROM sort WHERE ID = ?";
// The entries saved from an address (bound) since a moment (bound), by ID.
inline constexpr std::string_view kSelectEntriesFromAddress =
    "SELECT o.ID FROM sort_origin o JOIN sort s ON s.ID = o.ID "
    "WHERE o.ADDRESS = ? AND o.POSTED >= ? ORDER BY o.ID";

// The newest entries for the operator, with where they came from; the
// filters bound as address, address, name, name (NULL: any), then LIMIT.
inline constexpr std::string_view kSelectRecentPosts =
    "SELECT s.ID, s.ADDDATE, s.NAME, s.MAIL, o.ADDRESS, s.TOPIC, s.MESSAGE, "
    "h.ID IS NOT NULL FROM sort s "
    "LEFT JOIN sort_origin o ON o.ID = s.ID LEFT JOIN sort_hidden h ON h.ID = s.ID "
    "WHERE (? IS NULL OR o.ADDRESS = ?) AND (? IS NULL OR s.NAME = ?) "
    "ORDER BY s.ID DESC LIMIT ?";

}  // namespace vorel::store
