// A thread as its own page shows it: the entry asked for, its thread's root
// and every reply (the entries whose key is the root's key or begins with it
// and "-"), in the board's order; and where in the board's listing an entry
// stands, so a page can link to the board page that holds it. Runs on the
// caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "db/connection.h"
#include "store/message_row.h"
#include "store/table_version.h"

namespace vorel::store {

// The entries of the thread that holds entry `id`, in the board's order;
// empty when no entry has that ID. An entry without a key is a thread alone.
std::vector<MessageRow> ReadThreadOf(db::Connection& db, std::int64_t id);

// How many entries the listing shows before `row` (0 for its first), found
// from the listing's anchors (store/listing_anchors.h) for the table's
// `version`, read in the same read transaction. REQUIRES: one under way.
std::int64_t EntriesBefore(db::Connection& db, const std::optional<TableVersion>& version,
                           const MessageRow& row);

}  // namespace vorel::store
