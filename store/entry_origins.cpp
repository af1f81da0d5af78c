#include "store/entry_origins.h"

#include "host/db/recordset.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

Value ParentValue(std::optional<std::int64_t> parent) {
  return parent ? Value(*parent) : Value::Null();
}

}  // namespace

void RecordOrigin(db::Connection& db, std::int64_t id, std::string_view address,
                  std::int64_t posted, std::optional<std::int64_t> parent) {
  RunStatement(db, kInsertOrigin,
               {Value(id), Value(std::string(address)), Value(posted), ParentValue(parent)});
}

SavesInSpan CountSavesSince(db::Connection& db, std::string_view address, std::int64_t since) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSavesSince, db, {Value(std::string(address)), Value(since)});
  SavesInSpan span;
  if (rs.Eof()) return span;
  span.count = rs.Fields(0).value().ToInteger().value_or(0);
  span.oldest = rs.Fields(1).value().ToInteger().value_or(0);
  return span;
}

std::optional<EarlierEntry> FindAlikeSince(db::Connection& db, const EntryLikeness& entry,
                                           std::int64_t since) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSameEntriesSince, db,
                 {Value(std::string(entry.name)), Value(std::string(entry.mail)),
                  Value(std::string(entry.topic)), Value(std::string(entry.stored_message)),
                  Value(std::string(entry.address)), Value(since), ParentValue(entry.parent)});
  // The newest: the latest POSTED, and of those the largest ID.
  std::optional<EarlierEntry> newest;
  std::int64_t newest_posted = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::int64_t id = rs.Fields(0).value().ToInteger().value_or(0);
    const std::int64_t posted = rs.Fields(4).value().ToInteger().value_or(0);
    if (newest && (posted < newest_posted || (posted == newest_posted && id < newest->id))) {
      continue;
    }
    newest = EarlierEntry{id, rs.Fields(1).value().ToText(),
                          rs.Fields(2).value().ToInteger().value_or(0),
                          rs.Fields(3).value().ToInteger().value_or(0)};
    newest_posted = posted;
  }
  return newest;
}

void EraseOriginsBefore(db::Connection& db, std::int64_t before) {
  RunStatement(db, kDeleteOriginsBefore, {Value(before)});
}

}  // namespace vorel::store
