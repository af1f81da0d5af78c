// A save on the database server as one statement: the server's function
// sort_save (store/schema/postgres/008_save_function.sql) makes the save's
// checks, its keys, the poster's raise and the side rows in one call, so a
// save holds the board's writer lock for one round trip. What needs the
// board's own code is worked out here first: the ICQ number read, the
// parent's ID, the likeness hash and the bounds of the spans. Runs on the
// caller's connection inside its write transaction; throws DatabaseError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "store/save_entry.h"

namespace vorel::store {

// What became of the call. A refusal changed nothing.
struct ServerSave {
  std::optional<SaveRefusal> refusal;
  bool repeated = false;        // `saved` is the first save's row
  bool poster_counted = false;  // as SaveOutcome's
  std::int64_t oldest_save = 0;  // kRateLimited: POSTED of the span's oldest save
  SavedEntry saved;
  // The thread numbers are used up: the smallest key of the board's form,
  // for NextRootKey to say so (nothing was stored).
  std::optional<std::string> used_up_key;
};

ServerSave SaveOnServer(db::Connection& db, const PostedEntry& entry,
                        const std::string& stored_message, const SaveGuard& guard);

}  // namespace vorel::store
