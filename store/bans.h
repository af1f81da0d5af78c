// The board's bans, kept in the side table sort_ban: added and removed by
// the operator, listed, and looked up by every save before it writes. A
// ban past its expiry no longer counts (its row stays until removed). Each
// addition and removal is written to the moderation log
// (store/moderation_log.h) in its own transaction. Each call runs on the
// caller's connection and thread; throws DatabaseError,
// and RefusedValue for a value BanValue refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "store/ban_rules.h"
#include "store/moderation_log.h"

namespace vorel::store {

struct NewBan {
  BanKind kind = BanKind::kAddress;
  std::string_view value;
  std::string_view reason;
  std::optional<std::int64_t> days;  // nullopt: until removed
};

// The ban as kept (its ID, value made canonical, expiry `days` from the
// actor's moment). REQUIRES: no transaction under way on `db`.
Ban AddBan(db::Connection& db, const NewBan& ban, const Actor& actor);

// Whether there was a ban of that ID. REQUIRES: no transaction under way.
bool RemoveBan(db::Connection& db, std::int64_t id, const Actor& actor);

// A ban as one line of the moderation log: "address 192.0.2.0/24 for 7
// days", "word casino until removed".
std::string BanTarget(BanKind kind, std::string_view value, std::optional<std::int64_t> days);

// Every ban, oldest first, also those past their expiry.
std::vector<Ban> ListBans(db::Connection& db);

// The oldest ban in force at `now` that matches the save, if any.
std::optional<Ban> FindBan(db::Connection& db, const BanSubject& subject, std::int64_t now);

}  // namespace vorel::store
