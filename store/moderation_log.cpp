/*
 * Appends records to the moderation log and reads the newest ones back. Writing runs a single
 * insert and neither begins nor commits anything, so a record stands or falls with the caller's
 * transaction. Reading fills each record by column position, which ties it to the column order of
 * kSelectModerationLog.
 */
#include "store/moderation_log.h"

#include "db/recordset.h"
#include "store/moderation_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {

void LogModeration(db::Connection& db, const Actor& actor, std::string_view action,
                   std::string_view target, std::string_view reason) {
  RunStatement(db, kInsertModerationLog,
               {Value(actor.now), Value(std::string(actor.who)), Value(std::string(action)),
                Value(std::string(target)), Value(std::string(reason))});
}

std::vector<ModerationRecord> RecentModeration(db::Connection& db, std::int64_t last) {
  db::Recordset rs;
  OpenForReading(rs, kSelectModerationLog, db, {Value(last)});
  std::vector<ModerationRecord> records;
  for (; !rs.Eof(); rs.MoveNext()) {
    ModerationRecord record;
    // A number that cannot be read as an integer becomes 0 instead of failing the list.
    record.id = rs.Fields(0).value().ToInteger().value_or(0);
    record.at = rs.Fields(1).value().ToInteger().value_or(0);
    record.who = rs.Fields(2).value().ToText();
    record.action = rs.Fields(3).value().ToText();
    record.target = rs.Fields(4).value().ToText();
    record.reason = rs.Fields(5).value().ToText();
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace vorel::store
