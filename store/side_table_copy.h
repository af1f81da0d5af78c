// Copying a board's side tables (hidden entries, bans, entry origins) from
// one board's database to another's, either engine to either, every row
// with its ID, as `vorel copy` and a server's backup do beside the entries.
// An origin row goes without its likeness hash, which the target works out
// anew from the copied entries (entry_origins.h). The caller holds the
// target's transaction. Each call runs on the caller's connections and
// thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <functional>

#include "db/connection.h"

namespace vorel::store {

enum class SideTable { kHidden, kBans, kOrigins };

// The rows of `table` on `db`. REQUIRES: the table there.
std::int64_t CountSideRows(db::Connection& db, SideTable table);

// Copies every row of `table` (none where `from` lacks it) into `to`,
// calling `every_1024_rows` after each 1024th (it may throw to stop);
// returns how many. REQUIRES: a write transaction under way on `to`, its
// message table made.
std::int64_t CopySideRows(db::Connection& from, db::Connection& to, SideTable table,
                          const std::function<void()>& every_1024_rows);

// After bans were copied with their IDs: the target's own numbering of new
// bans goes on past them.
void MoveBanNumberingPast(db::Connection& to);

}  // namespace vorel::store
