/*
 * Runs the statements on moderators' accounts and sessions with bound values. The three account
 * changes share one path: a transaction, a look-up by name, the writes, a log record, then Commit;
 * an unknown or taken name leaves before the first write. Sessions are found through FindSession,
 * which first erases the ended ones, so the limits are applied nowhere else here.
 */
#include "store/moderators.h"

#include "db/recordset.h"
#include "store/moderation_statements.h"
#include "store/statement_runs.h"
#include "store/store_errors.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// In bytes, not characters; the refusal text below spells out 64, so both change together.
constexpr std::size_t kLongestName = 64;

// Columns are read by position, so both SELECTs read here must list ID, NAME, PASSWORD_HASH, ADDED
// in this order. A NULL number becomes 0.
std::vector<Moderator> ReadModerators(db::Recordset& rs) {
  std::vector<Moderator> moderators;
  for (; !rs.Eof(); rs.MoveNext()) {
    Moderator moderator;
    moderator.id = rs.Fields(0).value().ToInteger().value_or(0);
    moderator.name = rs.Fields(1).value().ToText();
    moderator.password_hash = rs.Fields(2).value().ToText();
    moderator.added = rs.Fields(3).value().ToInteger().value_or(0);
    moderators.push_back(std::move(moderator));
  }
  return moderators;
}

void RequireGoodName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) {
    throw RefusedValue("a moderator's name is 1 to 64 bytes");
  }
  for (const char c : name) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative and so below
    // 0x20. With it, "é" (0xC3 0xA9) passes and counts as 2 bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ') {
      throw RefusedValue("a moderator's name has no blanks or control characters");
    }
  }
}

std::string Target(std::string_view name) { return "moderator " + std::string(name); }

}  // namespace

Moderator AddModerator(db::Connection& db, std::string_view name, std::string_view password_hash,
                       const Actor& actor) {
  RequireGoodName(name);
  Transaction transaction(db);
  if (ModeratorNamed(db, name)) {
    throw RefusedValue("there is a moderator " + std::string(name) + " already");
  }
  Moderator moderator{0, std::string(name), std::string(password_hash), actor.now};
  // The INSERT ends in RETURNING ID, so it is run as a read of one number.
  moderator.id =
      ReadWholeNumber(db, kInsertModerator,
                      {Value(moderator.name), Value(moderator.password_hash), Value(actor.now)});
  LogModeration(db, actor, "moderator add", Target(name), "");
  transaction.Commit();
  return moderator;
}

bool SetModeratorPassword(db::Connection& db, std::string_view name, std::string_view password_hash,
                          const Actor& actor) {
  Transaction transaction(db);
  const std::optional<Moderator> moderator = ModeratorNamed(db, name);
  if (!moderator) return false;
  RunStatement(db, kSetModeratorPassword,
               {Value(std::string(password_hash)), Value(moderator->id)});
  // A new password ends the sessions the old one opened.
  RunStatement(db, kDeleteSessionsOfModerator, {Value(moderator->id)});
  LogModeration(db, actor, "moderator password", Target(name), "");
  transaction.Commit();
  return true;
}

bool RemoveModerator(db::Connection& db, std::string_view name, const Actor& actor) {
  Transaction transaction(db);
  const std::optional<Moderator> moderator = ModeratorNamed(db, name);
  if (!moderator) return false;
  RunStatement(db, kDeleteSessionsOfModerator, {Value(moderator->id)});
  RunStatement(db, kDeleteModerator, {Value(moderator->id)});
  LogModeration(db, actor, "moderator remove", Target(name), "");
  transaction.Commit();
  return true;
}

std::optional<Moderator> ModeratorNamed(db::Connection& db, std::string_view name) {
  db::Recordset rs;
  OpenForReading(rs, kSelectModeratorNamed, db, {Value(std::string(name))});
  std::vector<Moderator> found = ReadModerators(rs);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::vector<Moderator> ListModerators(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectModerators, db);
  return ReadModerators(rs);
}

void StartSession(db::Connection& db, std::int64_t moderator, std::string_view token_hash,
                  std::int64_t now) {
  // STARTED and LAST_SEEN both begin at `now`, so the idle and absolute spans count from the same
  // moment.
  RunStatement(db, kInsertModeratorSession,
               {Value(std::string(token_hash)), Value(moderator), Value(now), Value(now)});
}

std::optional<ModeratorSession> FindSession(db::Connection& db, std::string_view token_hash,
                                            const SessionLimits& limits, std::int64_t now) {
  // Erases every ended session, not just this one, so the read below needs no check of the limits.
  // With the defaults and now = 1000000, a session last used before 956800 or begun before 395200
  // goes; one last used at exactly 956800 is not yet idle too long.
  RunStatement(db, kDeleteEndedSessions,
               {Value(now - limits.idle_seconds), Value(now - limits.absolute_seconds)});
  ModeratorSession session;
  {
    // The recordset lives only in this block, so it is gone before the UPDATE runs on the same
    // connection.
    db::Recordset rs;
    OpenForReading(rs, kSelectModeratorSession, db, {Value(std::string(token_hash))});
    if (rs.Eof()) return std::nullopt;
    session.moderator = rs.Fields(0).value().ToInteger().value_or(0);
    session.name = rs.Fields(1).value().ToText();
    session.started = rs.Fields(2).value().ToInteger().value_or(0);
  }
  // STARTED stays as it was, so steady use cannot stretch a session past its absolute limit.
  RunStatement(db, kTouchModeratorSession, {Value(now), Value(std::string(token_hash))});
  return session;
}

void EndSession(db::Connection& db, std::string_view token_hash) {
  RunStatement(db, kDeleteModeratorSession, {Value(std::string(token_hash))});
}

}  // namespace vorel::store
