// The board's bans, kept in the side table sort_ban: added and removed by
// the operator, listed, and looked up by every save before it writes. A
// ban past its expiry no longer counts (its row stays until removed). Each
// call runs on the caller's connection and thread; throws DatabaseError,
// and RefusedValue for a value BanValue refuses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "store/ban_rules.h"

namespace vorel::store {

struct NewBan {
  BanKind kind = BanKind::kAddress;
  std::string_view value;
  std::string_view reason;
  std::optional<std::int64_t> days;  // nullopt: until removed
};

// The ban as kept (its ID, value made canonical, expiry `days` from `now`).
Ban AddBan(db::Connection& db, const NewBan& ban, std::int64_t now);

// Whether there was a ban of that ID.
bool RemoveBan(db::Connection& db, std::int64_t id);

// Every ban, oldest first, also those past their expiry.
std::vector<Ban> ListBans(db::Connection& db);

// The oldest ban in force at `now` that matches the save, if any.
std::optional<Ban> FindBan(db::Connection& db, const BanSubject& subject, std::int64_t now);

}  // namespace vorel::store
