// Storing one posted entry: the poster's count raised on their earlier
// entries, then the new row as a new thread or as a reply, all in one
// transaction (which may share its commit with saves arriving at the same
// moment), so a save that fails stores nothing. With the client's address
// the save also keeps the board clean: a banned save, one over the rate
// limit or a second post of the same entry stores nothing, and every
// stored entry's origin is kept for a while (store/entry_origins.h). Values
// in, what happened out; no requests, pages or cookies here. Any number of threads may save
// at once; they wait for each other in the database.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"
#include "db/connection.h"
#include "store/ban_rules.h"
#include "store/rate_limit.h"

namespace vorel::store {

// The entry form's fields as posted, decoded; `message` as typed.
struct PostedEntry {
  std::string name;     // NAME; with `mail`, whose earlier entries count
  std::string mail;     // MAIL
  std::string icq;      // ICQ: empty, or a whole number in decimal digits
  std::string message;  // MESSAGE, once made into its stored markup
  std::string topic;    // TOPIC
  std::string quest;    // LINE
  std::string pro;      // PRO
  std::string replyid;  // empty: a new thread; otherwise the ID it answers
};

// What the board knows of a save besides its fields, and the limits it keeps.
struct SaveGuard {
  std::string address;             // the client's; empty: no checks, no origin kept
  std::int64_t now = 0;            // seconds since 1970 UTC
  RateLimit rate_limit;            // saves per address; off by default
  std::int64_t address_days = 30;  // how long origins are kept; at least 1
  // The same entry again from the same address within so many seconds is
  // the first one, not a new entry.
  std::int64_t repeat_seconds = 10;
};

// The row a save inserted.
struct SavedEntry {
  std::int64_t id = 0;
  std::string order1;
  std::int64_t order2 = 0;
  // A whole number, or a real once the count has left the whole numbers.
  Value exper = Value(std::int64_t{0});
};

// Why the board refused to store an entry (the poster's mistake).
enum class SaveRefusal {
  kNoSuchParent,   // `replyid` names no entry (or is no whole number)
  kIcqNotANumber,  // `icq` is not empty and not a whole number
  kRateLimited,    // the address has made as many saves as the limit lets it
  kBanned,         // a ban in force matches the save
  kCountAtLargest,  // the poster's count stands at the largest whole number
};

// What became of a save: exactly one of `saved`, `refusal` and `failure`
// is set, and whatever is set the table holds the new row only with `saved`.
struct SaveOutcome {
  std::optional<SavedEntry> saved;
  std::optional<SaveRefusal> refusal;
  // A failure of the server's: StoreFailure (no thread number left) or
  // DatabaseError, for the caller to rethrow.
  std::exception_ptr failure;
  // The save got as far as counting the poster's earlier entries (the
  // database opened and was read); with a refusal or failure after that,
  // the count was undone with the rest.
  bool poster_counted = false;
  // The save was the same entry posted again: `saved` is the first one's
  // row, and nothing was stored.
  bool repeated = false;
  // kRateLimited: seconds until the address may save again (at least 1).
  std::int64_t retry_after_seconds = 0;
  // kBanned: the ban.
  std::optional<Ban> ban;
};

// The smallest key of the board's own making (store/thread_keys.h), which
// numbers the next thread; nullopt for a board without one. Keys that other
// tools wrote are shown where they sort but never number a thread. Reads a
// range of the ORDER1 index from its start, a few rows past such keys.
// Throws DatabaseError.
std::optional<std::string> SmallestBoardKey(db::Connection& db);

// Never throws: every failure is in the outcome.
SaveOutcome SaveEntry(std::string_view connect_string, const PostedEntry& entry,
                      const SaveGuard& guard = {});

}  // namespace vorel::store
