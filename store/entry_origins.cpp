/*
 * Keeps a row of origin for each recorded entry and finds an earlier identical entry through a
 * hash of its content. RecordOrigin stores the hash that FindAlikeSince later looks for, and
 * FillMissingLikeness works it out from stored columns, so all three must hash the same fields in
 * the same order or a repeated post goes unnoticed. Results are read by position, so the field
 * numbers here follow the column order of the select statements.
 */
#include "store/entry_origins.h"

#include <utility>
#include <vector>

#include "db/recordset.h"
#include "store/likeness_hash.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

Value ParentValue(std::optional<std::int64_t> parent) {
  return parent ? Value(*parent) : Value::Null();
}

// The address is not part of the hash; both callers bind it beside the hash as a value of its own.
std::int64_t Likeness(const EntryLikeness& entry) {
  return LikenessHash(entry.name, entry.mail, entry.topic, entry.stored_message, entry.parent);
}

}  // namespace

void RecordOrigin(db::Connection& db, std::int64_t id, const EntryLikeness& entry,
                  std::int64_t posted) {
  RunStatement(db, kInsertOrigin,
               {Value(id), Value(std::string(entry.address)), Value(posted),
                ParentValue(entry.parent), Value(Likeness(entry))});
}

SavesInSpan CountSavesSince(db::Connection& db, std::string_view address, std::int64_t since) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSavesSince, db, {Value(std::string(address)), Value(since)});
  SavesInSpan span;
  if (rs.Eof()) return span;
  span.count = rs.Fields(0).value().ToInteger().value_or(0);
  // A null here becomes 0, so 0 means a moment only when count is above 0.
  span.oldest = rs.Fields(1).value().ToInteger().value_or(0);
  return span;
}

std::optional<EarlierEntry> FindAlikeSince(db::Connection& db, const EntryLikeness& entry,
                                           std::int64_t since) {
  db::Recordset rs;
  // The fields themselves are bound along with the hash, since two different entries can share one
  // 64-bit hash.
  OpenForReading(
      rs, kSelectSameEntriesSince, db,
      {Value(std::string(entry.address)), Value(Likeness(entry)), Value(since),
       ParentValue(entry.parent), Value(std::string(entry.name)), Value(std::string(entry.mail)),
       Value(std::string(entry.topic)), Value(std::string(entry.stored_message))});
  // The newest: the latest POSTED, and of those the largest ID.
  std::optional<EarlierEntry> newest;
  std::int64_t newest_posted = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    const std::int64_t id = rs.Fields(0).value().ToInteger().value_or(0);
    const std::int64_t posted = rs.Fields(4).value().ToInteger().value_or(0);
    // Works for rows in any order. With (ID 5, POSTED 100), (9, 100) and (7, 90), 5 is taken
    // first, 9 replaces it on the equal moment, and 7 is passed over as older.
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

std::int64_t FillMissingLikeness(db::Connection& db) {
  // The hashes are gathered first and written after the inner block has closed the recordset, so
  // no row is updated while the read is still open. The list grows with the number of rows to
  // fill.
  std::vector<std::pair<std::int64_t, std::int64_t>> hashes;  // ID, LIKENESS
  {
    db::Recordset rs;
    rs.Open(kSelectOriginsWithoutLikeness, db, db::CursorType::kForwardOnly,
            db::LockType::kReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
      const Value parent = rs.Fields(5).value();
      // A null parent has to reach the hash as nullopt, the form a new thread has in RecordOrigin;
      // as 0 it would be another value.
      const std::optional<std::int64_t> parent_id =
          parent.is_null() ? std::nullopt : parent.ToInteger();
      hashes.emplace_back(
          rs.Fields(0).value().ToInteger().value_or(0),
          LikenessHash(rs.Fields(1).value().ToText(), rs.Fields(2).value().ToText(),
                       rs.Fields(3).value().ToText(), rs.Fields(4).value().ToText(), parent_id));
    }
  }
  for (const auto& [id, likeness] : hashes) {
    // The hash is bound before the ID, the reverse of their order in the pair.
    RunStatement(db, kSetOriginLikeness, {Value(likeness), Value(id)});
  }
  return static_cast<std::int64_t>(hashes.size());
}

}  // namespace vorel::store
