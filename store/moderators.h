// The moderators' accounts (sort_moderator: a name and a password hash as
// base/password_hash.h makes it) and their console sessions
// (sort_moderator_session: kept by a hash of the session's token, with
// when it began and was last used), shared by every node of the board.
// Adding, removing and a new password are logged (store/moderation_log.h)
// in their own transaction; removing an account ends its sessions. Each
// call runs on the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "store/moderation_log.h"

namespace vorel::store {

struct Moderator {
  std::int64_t id = 0;
  std::string name;
  std::string password_hash;
  std::int64_t added = 0;
};

// Throws RefusedValue for a name that is taken, blank, longer than 64
// bytes or not on one line. REQUIRES: no transaction under way.
Moderator AddModerator(db::Connection& db, std::string_view name, std::string_view password_hash,
                       const Actor& actor);
// Whether there was such a moderator. REQUIRES: no transaction under way.
bool SetModeratorPassword(db::Connection& db, std::string_view name, std::string_view password_hash,
                          const Actor& actor);
bool RemoveModerator(db::Connection& db, std::string_view name, const Actor& actor);
std::optional<Moderator> ModeratorNamed(db::Connection& db, std::string_view name);
// Every moderator, by name.
std::vector<Moderator> ListModerators(db::Connection& db);

// How long a session lasts: since its last use, and since it began.
struct SessionLimits {
  std::int64_t idle_seconds = 12 * 3600;
  std::int64_t absolute_seconds = 7 * 86400;
};

struct ModeratorSession {
  std::int64_t moderator = 0;
  std::string name;
  std::int64_t started = 0;
};

// Keeps a new session of `moderator`, by the hash of its token.
void StartSession(db::Connection& db, std::int64_t moderator, std::string_view token_hash,
                  std::int64_t now);
// The session of that token's hash while within its limits at `now`, its
// last use then moved to `now`; nullopt for none (ended, unknown, or its
// moderator removed). Sessions past their limits are erased.
std::optional<ModeratorSession> FindSession(db::Connection& db, std::string_view token_hash,
                                            const SessionLimits& limits, std::int64_t now);
void EndSession(db::Connection& db, std::string_view token_hash);

}  // namespace vorel::store
