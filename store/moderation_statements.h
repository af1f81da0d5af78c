// The statement texts of the moderators' tables (made by schema file 7):
// the accounts (sort_moderator), their sessions (sort_moderator_session,
// keyed by a hash of the session's token) and the moderation log
// (sort_moderation_log). Every value goes to a "?" placeholder; the
// statements are the same for both engines. Constants; any thread.
#pragma once

#include <string_view>

namespace vorel::store {

// NAME, PASSWORD_HASH, ADDED.
inline constexpr std::string_view kInsertModerator =
    "INSERT INTO sort_moderator (NAME, PASSWORD_HASH, ADDED) VALUES (?, ?, ?) RETURNING ID";
inline constexpr std::string_view kSelectModeratorNamed =
    "SELECT ID, NAME, PASSWORD_HASH, ADDED FROM sort_moderator WHERE NAME = ?";
inline constexpr std::string_view kSelectModerators =
    "SELECT ID, NAME, PASSWORD_HASH, ADDED FROM sort_moderator ORDER BY NAME";
// PASSWORD_HASH, ID.
inline constexpr std::string_view kSetModeratorPassword =
    "UPDATE sort_moderator SET PASSWORD_HASH = ? WHERE ID = ?";
inline constexpr std::string_view kDeleteModerator = "DELETE FROM sort_moderator WHERE ID = ?";

// TOKEN_HASH, MODERATOR, STARTED, LAST_SEEN.
inline constexpr std::string_view kInsertModeratorSession =
    "INSERT INTO sort_moderator_session (TOKEN_HASH, MODERATOR, STARTED, LAST_SEEN) "
    "VALUES (?, ?, ?, ?)";
// The session of a token's hash (bound) with its moderator: ID, NAME,
// STARTED, LAST_SEEN.
inline constexpr std::string_view kSelectModeratorSession =
    "SELECT m.ID, m.NAME, s.STARTED, s.LAST_SEEN FROM sort_moderator_session s "
    "JOIN sort_moderator m ON m.ID = s.MODERATOR WHERE s.TOKEN_HASH = ?";
// LAST_SEEN, TOKEN_HASH.
inline constexpr std::string_view kTouchModeratorSession =
    "UPDATE sort_moderator_session SET LAST_SEEN = ? WHERE TOKEN_HASH = ?";
inline constexpr std::string_view kDeleteModeratorSession =
    "DELETE FROM sort_moderator_session WHERE TOKEN_HASH = ?";
inline constexpr std::string_view kDeleteSessionsOfModerator =
    "DELETE FROM sort_moderator_session WHERE MODERATOR = ?";
// Sessions idle since (bound) or begun before (bound).
inline constexpr std::string_view kDeleteEndedSessions =
    "DELETE FROM sort_moderator_session WHERE LAST_SEEN < ? OR STARTED < ?";

// AT, WHO, ACTION, TARGET, REASON.
inline constexpr std::string_view kInsertModerationLog =
    "INSERT INTO sort_moderation_log (AT, WHO, ACTION, TARGET, REASON) VALUES (?, ?, ?, ?, ?)";
// The newest records, newest first (LIMIT bound): ID, AT, WHO, ACTION,
// TARGET, REASON.
inline constexpr std::string_view kSelectModerationLog =
    "SELECT ID, AT, WHO, ACTION, TARGET, REASON FROM sort_moderation_log "
    "ORDER BY ID DESC LIMIT ?";

}  // namespace vorel::store
