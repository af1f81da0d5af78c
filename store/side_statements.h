// The statement texts of the board's side tables, beside `sort` and never
// in it: where and when each entry was posted, the bans, the hidden
// entries (made by the schema files, store/schema_files.h). Every value
// goes to a "?" placeholder; the statements are the same for both engines.
// Constants only; safe from any thread.
#pragma once

#include <string_view>

namespace vorel::store {

// Where each entry came from (sort_origin): the client's address, the
// moment of the save (seconds since 1970 UTC), the entry it answers (NULL
// for a new thread) and the likeness hash of its name, mail, topic, stored
// message and parent (store/likeness_hash.h; NULL in rows saved before the
// board kept it, which then never match: they are older than the span the
// check looks back). A row goes with its entry's save and is erased once
// older than the board keeps addresses; the save's rate limit counts these
// rows.
// ID, ADDRESS, POSTED, PARENT, LIKENESS.
inline constexpr std::string_view kInsertOrigin =
    "INSERT INTO sort_origin (ID, ADDRESS, POSTED, PARENT, LIKENESS) VALUES (?, ?, ?, ?, ?)";
// Saves from an address (bound) since a moment (bound): how many, the oldest.
inline constexpr std::string_view kSelectSavesSince =
    "SELECT count(*), min(POSTED) FROM sort_origin WHERE ADDRESS = ? AND POSTED >= ?";
inline constexpr std::string_view kDeleteOriginsBefore = "DELETE FROM sort_origin WHERE POSTED < ?";
// The entries with the same name, mail, topic, stored message, address and
// parent saved since a moment: ADDRESS, LIKENESS, POSTED, PARENT, NAME,
// MAIL, TOPIC, MESSAGE bound. Their ID, ORDER1, ORDER2, EXPER and POSTED, in
// no order (the caller takes the newest: seldom more than one). The origin
// rows of the address with the same hash in the span (by the likeness
// index) are the outer loop, and each is looked up in `sort` by its ID and
// compared in full (two different entries may share a hash): the check
// costs the few alike saves, not what the poster has posted nor every save
// from the address. (The embedded engine keeps the order of a CROSS JOIN; a
// database server plans it as an inner join.)
inline constexpr std::string_view kSelectSameEntriesSince =
    "SELECT s.ID, s.ORDER1, s.ORDER2, s.EXPER, o.POSTED FROM sort_origin o CROSS JOIN sort s "
    "WHERE o.ADDRESS = ? AND o.LIKENESS = ? AND o.POSTED >= ? AND o.PARENT IS NOT DISTINCT FROM ? "
    "AND s.ID = o.ID AND s.NAME = ? AND s.MAIL = ? AND s.TOPIC = ? AND s.MESSAGE = ?";
// Origin rows without a hash (copied from a board that kept none), with
// what the hash is made of: ID, NAME, MAIL, TOPIC, MESSAGE, PARENT.
inline constexpr std::string_view kSelectOriginsWithoutLikeness =
    "SELECT o.ID, s.NAME, s.MAIL, s.TOPIC, s.MESSAGE, o.PARENT FROM sort_origin o "
    "JOIN sort s ON s.ID = o.ID WHERE o.LIKENESS IS NULL";
// LIKENESS, ID.
inline constexpr std::string_view kSetOriginLikeness =
    "UPDATE sort_origin SET LIKENESS = ? WHERE ID = ?";

// The bans (sort_ban): KIND is "address", "name", "mail" or "word";
// EXPIRES (seconds since 1970 UTC) NULL for a ban that holds until removed.
// KIND, VALUE, REASON, ADDED, EXPIRES.
inline constexpr std::string_view kInsertBan =
    "INSERT INTO sort_ban (KIND, VALUE, REASON, ADDED, EXPIRES) VALUES (?, ?, ?, ?, ?) "
    "RETURNING ID";
inline constexpr std::string_view kDeleteBan = "DELETE FROM sort_ban WHERE ID = ?";
inline constexpr std::string_view kSelectBan =
    "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban WHERE ID = ?";
// Every ban, oldest first: ID, KIND, VALUE, REASON, ADDED, EXPIRES.
inline constexpr std::string_view kSelectBans =
    "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban ORDER BY ID";
// The bans in force at a moment (bound), oldest first.
inline constexpr std::string_view kSelectBansInForce =
    "SELECT ID, KIND, VALUE, REASON, ADDED, EXPIRES FROM sort_ban "
    "WHERE EXPIRES IS NULL OR EXPIRES > ? ORDER BY ID";

// The hidden entries (sort_hidden): their rows stay in `sort`, their cards
// show a placeholder. Every change here counts as a change of the board in
// its version row, whoever makes it, so kept pages are made afresh.
// ID, REASON, HIDDEN_AT; an entry hidden again keeps its first reason and time.
inline constexpr std::string_view kInsertHidden =
    "INSERT INTO sort_hidden (ID, REASON, HIDDEN_AT) VALUES (?, ?, ?) ON CONFLICT (ID) DO NOTHING";
inline constexpr std::string_view kDeleteHidden = "DELETE FROM sort_hidden WHERE ID = ?";
inline constexpr std::string_view kSelectAnyHidden =
    "SELECT count(*) FROM (SELECT 1 FROM sort_hidden LIMIT 1) AS any_hidden";
inline constexpr std::string_view kSelectIsHidden = "SELECT count(*) FROM sort_hidden WHERE ID = ?";
inline constexpr std::string_view kSelectEntryExists = "SELECT count(*) FROM sort WHERE ID = ?";
// The entries saved from an address (bound) since a moment (bound), by ID.
inline constexpr std::string_view kSelectEntriesFromAddress =
    "SELECT o.ID FROM sort_origin o JOIN sort s ON s.ID = o.ID "
    "WHERE o.ADDRESS = ? AND o.POSTED >= ? ORDER BY o.ID";
inline constexpr std::string_view kCountEntriesFromAddress =
    "SELECT count(*) FROM sort_origin o JOIN sort s ON s.ID = o.ID "
    "WHERE o.ADDRESS = ? AND o.POSTED >= ?";

// The newest entries for the operator, with where and when they came
// from; the filters bound each twice (NULL: any) as address, name, then
// the words' LIKE pattern three times (escaped by "\\"), since, below an
// ID, then LIMIT.
inline constexpr std::string_view kSelectRecentPosts =
    "SELECT s.ID, s.ADDDATE, s.NAME, s.MAIL, o.ADDRESS, s.TOPIC, s.MESSAGE, "
    "CASE WHEN h.ID IS NULL THEN 0 ELSE 1 END, o.POSTED FROM sort s "
    "LEFT JOIN sort_origin o ON o.ID = s.ID LEFT JOIN sort_hidden h ON h.ID = s.ID "
    "WHERE (CAST(? AS TEXT) IS NULL OR o.ADDRESS = ?) AND (CAST(? AS TEXT) IS NULL OR s.NAME = ?) "
    "AND (CAST(? AS TEXT) IS NULL OR s.TOPIC LIKE ? ESCAPE '\\' OR s.MESSAGE LIKE ? ESCAPE '\\') "
    "AND (CAST(? AS BIGINT) IS NULL OR o.POSTED >= ?) AND (CAST(? AS BIGINT) IS NULL OR s.ID < ?) "
    "ORDER BY s.ID DESC LIMIT ?";
// The same for one entry (ID bound).
inline constexpr std::string_view kSelectPostById =
    "SELECT s.ID, s.ADDDATE, s.NAME, s.MAIL, o.ADDRESS, s.TOPIC, s.MESSAGE, "
    "CASE WHEN h.ID IS NULL THEN 0 ELSE 1 END, o.POSTED FROM sort s "
    "LEFT JOIN sort_origin o ON o.ID = s.ID LEFT JOIN sort_hidden h ON h.ID = s.ID "
    "WHERE s.ID = ?";

}  // namespace vorel::store
