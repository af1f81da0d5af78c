// Where and when each entry was posted, in the side table sort_origin: the
// client's address, the moment of the save and the entry it answers. The
// save writes a row inside its own write transaction and reads the rows
// back for its rate limit and to spot the same entry posted twice; rows
// older than the board keeps addresses are erased as saves go. Each call
// runs on the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace vorel::store {

struct SavesInSpan {
  std::int64_t count = 0;
  std::int64_t oldest = 0;  // POSTED of the oldest of them (when count > 0)
};

// The entry an identical post made earlier: its row's keys and count.
struct EarlierEntry {
  std::int64_t id = 0;
  std::string order1;
  std::int64_t order2 = 0;
  std::int64_t exper = 0;
};

// What an entry's origin row compares for a double submit.
struct EntryLikeness {
  std::string_view address;
  std::optional<std::int64_t> parent;  // nullopt: a new thread
  std::string_view name;
  std::string_view mail;
  std::string_view topic;
  std::string_view stored_message;  // as MESSAGE holds it
};

// Keeps the origin of entry `id` with the likeness hash of `entry`.
void RecordOrigin(db::Connection& db, std::int64_t id, const EntryLikeness& entry,
                  std::int64_t posted);

// Saves from `address` at `since` or later.
SavesInSpan CountSavesSince(db::Connection& db, std::string_view address, std::int64_t since);

// The newest entry alike in every compared field saved at `since` or later.
std::optional<EarlierEntry> FindAlikeSince(db::Connection& db, const EntryLikeness& entry,
                                           std::int64_t since);

// Erases the rows of saves made before `before` (by the POSTED index: only
// the rows that have grown old since the last erase are visited).
void EraseOriginsBefore(db::Connection& db, std::int64_t before);

// Gives every origin row without a likeness hash its entry's (rows copied
// from a board that kept none); returns how many.
std::int64_t FillMissingLikeness(db::Connection& db);

}  // namespace vorel::store
