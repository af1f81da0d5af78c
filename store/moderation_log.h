// The moderation log (sort_moderation_log): what was done to the board's
// entries, bans and moderators, when, by whom (a moderator's name, or
// "shell:" and the system user for a command), to what and why. Each
// action writes its record in its own transaction, so an action is logged
// once or not at all. Runs on the caller's connection and thread; throws
// DatabaseError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace vorel::store {

// Who acts, and when: given to every action that is logged.
struct Actor {
  std::string_view who;  // "kim", "shell:root"
  std::int64_t now = 0;  // seconds since 1970 UTC
};

struct ModerationRecord {
  std::int64_t id = 0;
  std::int64_t at = 0;
  std::string who;
  std::string action;  // "hide", "unhide", "purge", "ban add", "ban remove", "moderator add", ...
  std::string target;  // "entries 12, 13", "ban 4: address 192.0.2.0/24", "moderator kim"
  std::string reason;
};

// Writes one record. REQUIRES: the action's write transaction under way.
void LogModeration(db::Connection& db, const Actor& actor, std::string_view action,
                   std::string_view target, std::string_view reason);

// The `last` newest records, newest first.
std::vector<ModerationRecord> RecentModeration(db::Connection& db, std::int64_t last);

}  // namespace vorel::store
