/*
 * Keeps the bans in the database and looks them up for a save. Adding and removing each run in one
 * transaction with their line in the moderation log, so neither is committed without the other.
 * Rows come back through ReadBans for the list, the removal and the lookup alike, and the lookup
 * leaves the comparison itself to BanMatches.
 */
#include "store/bans.h"

#include "db/recordset.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// Columns are read by position (ID, kind, value, reason, added, expiry), so the three select
// statements used with it must keep that order.
std::vector<Ban> ReadBans(db::Recordset& rs) {
  std::vector<Ban> bans;
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::optional<BanKind> kind = BanKindNamed(rs.Fields(1).value().ToText());
    if (!kind) continue;  // written by a later build or by hand: not ours to judge
    Ban ban;
    ban.id = rs.Fields(0).value().ToInteger().value_or(0);
    ban.kind = *kind;
    ban.value = rs.Fields(2).value().ToText();
    ban.reason = rs.Fields(3).value().ToText();
    ban.added = rs.Fields(4).value().ToInteger().value_or(0);
    // No default here, unlike the other numbers: a null expiry has to stay nullopt, which means
    // until removed.
    ban.expires = rs.Fields(5).value().ToInteger();
    bans.push_back(std::move(ban));
  }
  return bans;
}

}  // namespace

std::string BanTarget(BanKind kind, std::string_view value, std::optional<std::int64_t> days) {
  return std::string(BanKindName(kind)) + " " + std::string(value) +
         (days ? " for " + std::to_string(*days) + (*days == 1 ? " day" : " days")
               : std::string(" until removed"));
}

Ban AddBan(db::Connection& db, const NewBan& ban, const Actor& actor) {
  const std::int64_t now = actor.now;
  Ban kept;
  kept.kind = ban.kind;
  // Done before the transaction begins, so a refused value throws with nothing to undo.
  kept.value = BanValue(ban.kind, ban.value);
  kept.reason = std::string(ban.reason);
  kept.added = now;
  // Days become seconds: 7 days add 604800 to the actor's moment.
  if (ban.days) kept.expires = now + *ban.days * 86400;
  Transaction transaction(db);
  kept.id = ReadWholeNumber(
      db, kInsertBan,
      {Value(std::string(BanKindName(kept.kind))), Value(kept.value), Value(kept.reason),
       Value(kept.added), kept.expires ? Value(*kept.expires) : Value::Null()});
  LogModeration(db, actor, "ban add",
                 "ban " + std::to_string(kept.id) + ": " + BanTarget(kept.kind, kept.value, ban.days),
                 kept.reason);
  transaction.Commit();
  return kept;
}

bool RemoveBan(db::Connection& db, std::int64_t id, const Actor& actor) {
  Transaction transaction(db);
  db::Recordset rs;
  OpenForReading(rs, kSelectBan, db, {Value(id)});
  const std::vector<Ban> found = ReadBans(rs);
  rs.Close();
  // Nothing has been written yet, so there is nothing to commit. A row of a kind ReadBans skips
  // also ends here and stays in the table.
  if (found.empty()) return false;
  RunStatement(db, kDeleteBan, {Value(id)});
  const Ban& ban = found.front();
  LogModeration(db, actor, "ban remove",
                "ban " + std::to_string(id) + ": " + std::string(BanKindName(ban.kind)) + " " +
                    ban.value,
                "");
  transaction.Commit();
  return true;
}

std::vector<Ban> ListBans(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectBans, db);
  return ReadBans(rs);
}

std::optional<Ban> FindBan(db::Connection& db, const BanSubject& subject, std::int64_t now) {
  db::Recordset rs;
  OpenForReading(rs, kSelectBansInForce, db, {Value(now)});
  // Prepared once for all the bans, not once for each.
  const SeenSubject seen = SeenByReaders(subject);
  for (Ban& ban : ReadBans(rs)) {
    // The first match wins, so the order the statement gives the rows in decides which ban is
    // reported.
    if (BanMatches(ban.kind, ban.value, seen)) return std::move(ban);
  }
  return std::nullopt;
}

}  // namespace vorel::store
