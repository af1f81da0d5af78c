// The newest entries of the message table by ID, as the board's feed lists
// them, and the newest ID alone (the health check's cheap read of the
// table). Entries a moderator hid are left out of the feed (a feed has no
// placeholder cards), and only here.
// Runs on the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "store/message_row.h"

namespace vorel::store {

// At most `count` entries, the newest (largest ID) first.
std::vector<MessageRow> ReadNewestEntries(db::Connection& db, std::int64_t count);

// The largest ID in the table; 0 when it is empty.
std::int64_t NewestEntryId(db::Connection& db);

}  // namespace vorel::store
