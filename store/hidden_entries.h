// Entries the operator has hidden, kept in the side table sort_hidden with
// a reason and the moment: a hidden entry keeps its row, its keys and its
// place in its thread; only its card shows a placeholder. Hiding and
// unhiding change the table's version row (by triggers, whoever writes the
// side table), so no kept page outlives them. Each change is written to
// the moderation log (store/moderation_log.h) in its own transaction. Each
// call runs on the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "store/moderation_log.h"

namespace vorel::store {

// Some of the IDs given name no entry; nothing was changed.
class UnknownEntriesError : public std::runtime_error {
 public:
  explicit UnknownEntriesError(std::vector<std::int64_t> ids);
  const std::vector<std::int64_t>& ids() const { return ids_; }

 private:
  std::vector<std::int64_t> ids_;
};

// Hides every entry of `ids` at the actor's moment, in one transaction:
// all or, when any names no entry (UnknownEntriesError), none. An entry
// already hidden keeps its first reason. REQUIRES: no transaction under
// way on `db`.
void HideEntries(db::Connection& db, const std::vector<std::int64_t>& ids, std::string_view reason,
                 const Actor& actor);

// Shows the entries again, all or none as HideEntries; one not hidden is
// left as it is. REQUIRES: no transaction under way on `db`.
void UnhideEntries(db::Connection& db, const std::vector<std::int64_t>& ids,
                   std::string_view reason, const Actor& actor);

// Hides every entry saved from `address` at `since` or later whose origin
// is still kept; the IDs it hid (those hidden already included).
// REQUIRES: no transaction under way on `db`.
std::vector<std::int64_t> HideEntriesFrom(db::Connection& db, std::string_view address,
                                          std::int64_t since, std::string_view reason,
                                          const Actor& actor);

// How many entries HideEntriesFrom would hide now (those hidden already
// included).
std::int64_t CountEntriesFrom(db::Connection& db, std::string_view address, std::int64_t since);

// Which of `ids` are hidden.
std::set<std::int64_t> HiddenAmong(db::Connection& db, const std::vector<std::int64_t>& ids);

}  // namespace vorel::store
