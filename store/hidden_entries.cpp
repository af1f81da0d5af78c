/*
 * Hides and shows entries by adding and removing rows of the side table, never touching the
 * entries themselves. The three changing calls follow one pattern: open a Transaction, settle
 * which IDs are meant, change the rows, write the moderation log, then commit. The order matters,
 * since an exception on the way leaves before Commit and neither rows nor log line are kept. The
 * two reading calls open no transaction of their own.
 */
#include "store/hidden_entries.h"

#include <string>

#include "db/recordset.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// Gives "no entry has the ID 77" for one ID and "no entry has the IDs 77, 78" for two.
std::string UnknownText(const std::vector<std::int64_t>& ids) {
  std::string text = ids.size() == 1 ? "no entry has the ID" : "no entry has the IDs";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    text += (i == 0 ? " " : ", ") + std::to_string(ids[i]);
  }
  return text;
}

// Gathers all unknown IDs before it throws, so the caller learns of them at once, in the order
// given. It has to run before the first write of the caller's transaction.
void RequireEntries(db::Connection& db, const std::vector<std::int64_t>& ids) {
  std::vector<std::int64_t> unknown;
  for (const std::int64_t id : ids) {
    if (ReadWholeNumber(db, kSelectEntryExists, {Value(id)}) == 0) unknown.push_back(id);
  }
  if (!unknown.empty()) throw UnknownEntriesError(std::move(unknown));
}

// Names the entries for the log: "entry 5", or "entries 5, 7". An ID given twice is listed twice.
std::string EntriesTarget(const std::vector<std::int64_t>& ids) {
  std::string text = ids.size() == 1 ? "entry" : "entries";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    text += (i == 0 ? " " : ", ") + std::to_string(ids[i]);
  }
  return text;
}

// Nothing here looks whether an ID is hidden already or given twice; that the first reason stays
// rests on kInsertHidden alone.
void HideEach(db::Connection& db, const std::vector<std::int64_t>& ids, std::string_view reason,
              std::int64_t now) {
  for (const std::int64_t id : ids) {
    RunStatement(db, kInsertHidden, {Value(id), Value(std::string(reason)), Value(now)});
  }
}

}  // namespace

// The base class is initialised before ids_, so UnknownText reads the list before it is moved
// from.
UnknownEntriesError::UnknownEntriesError(std::vector<std::int64_t> ids)
    : std::runtime_error(UnknownText(ids)), ids_(std::move(ids)) {}

void HideEntries(db::Connection& db, const std::vector<std::int64_t>& ids, std::string_view reason,
                 const Actor& actor) {
  // Opened before the check, so that the check, the hiding and the log line belong to one
  // transaction.
  Transaction transaction(db);
  RequireEntries(db, ids);
  HideEach(db, ids, reason, actor.now);
  LogModeration(db, actor, "hide", EntriesTarget(ids), reason);
  transaction.Commit();
}

void UnhideEntries(db::Connection& db, const std::vector<std::int64_t>& ids,
                   std::string_view reason, const Actor& actor) {
  Transaction transaction(db);
  RequireEntries(db, ids);
  // Deleting the row of an entry that isn't hidden matches nothing, yet the log line still names
  // that ID.
  for (const std::int64_t id : ids) RunStatement(db, kDeleteHidden, {Value(id)});
  LogModeration(db, actor, "unhide", EntriesTarget(ids), reason);
  transaction.Commit();
}

std::vector<std::int64_t> HideEntriesFrom(db::Connection& db, std::string_view address,
                                          std::int64_t since, std::string_view reason,
                                          const Actor& actor) {
  Transaction transaction(db);
  std::vector<std::int64_t> ids;
  {
    // The block ends the recordset before HideEach starts to write on the same connection.
    db::Recordset rs;
    OpenForReading(rs, kSelectEntriesFromAddress, db, {Value(std::string(address)), Value(since)});
    for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.Fields(0).value().ToInteger().value_or(0));
  }
  HideEach(db, ids, reason, actor.now);
  std::string target = "address " + std::string(address);
  // A bound of 0 or less is left out of the log. With 100 the target reads "address A since 100:
  // entries 2, 3"; with 0 and no finds it reads "address A: no entries". A purge that finds
  // nothing is logged too.
  if (since > 0) target += " since " + std::to_string(since);
  target += ": " + (ids.empty() ? std::string("no entries") : EntriesTarget(ids));
  LogModeration(db, actor, "purge", target, reason);
  transaction.Commit();
  return ids;
}

// Binds the same address and moment as HideEntriesFrom but runs outside its transaction, so
// entries saved in between can make the later purge larger than this count.
std::int64_t CountEntriesFrom(db::Connection& db, std::string_view address, std::int64_t since) {
  return ReadWholeNumber(db, kCountEntriesFromAddress, {Value(std::string(address)), Value(since)});
}

std::set<std::int64_t> HiddenAmong(db::Connection& db, const std::vector<std::int64_t>& ids) {
  std::set<std::int64_t> hidden;
  // Saves the query per ID when nothing on the board is hidden: 30 IDs then cost one query instead
  // of 30. Otherwise this check is one query on top.
  if (ids.empty() || ReadWholeNumber(db, kSelectAnyHidden) == 0) return hidden;
  for (const std::int64_t id : ids) {
    if (ReadWholeNumber(db, kSelectIsHidden, {Value(id)}) != 0) hidden.insert(id);
  }
  return hidden;
}

}  // namespace vorel::store
