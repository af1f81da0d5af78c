#include "store/thread_entries.h"

#include <string>
#include <string_view>

#include "db/recordset.h"
#include "store/listing_anchors.h"
#include "store/message_row_reading.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/thread_keys.h"

namespace vorel::store {
namespace {

// The root's key: the part of a key before its first "-".
std::string_view RootKey(std::string_view order1) { return order1.substr(0, order1.find('-')); }

// Whether `order1` is the root's key or a reply's under it.
bool InThread(std::string_view order1, std::string_view root) {
  return order1 == root || (order1.starts_with(root) && order1.size() > root.size() &&
                            order1[root.size()] == '-');
}

}  // namespace

std::vector<MessageRow> ReadThreadOf(db::Connection& db, std::int64_t id) {
  std::vector<MessageRow> rows;
  db::Recordset asked;
  OpenForReading(asked, kSelectEntryById, db, {Value(id)});
  if (asked.Eof()) return rows;
  MessageRow entry = ReadMessageRow(asked);
  if (entry.order1.is_null()) {
    rows.push_back(std::move(entry));
    return rows;
  }
  const std::string key = entry.order1.ToText();
  const std::string root(RootKey(key));
  // Every key of the thread lies from the root's up to the root's with "."
  // (the character after "-") in its place.
  db::Recordset thread;
  OpenForReading(thread, kSelectKeyRange, db, {Value(root), Value(root + ".")});
  for (; !thread.Eof(); thread.MoveNext()) {
    MessageRow row = ReadMessageRow(thread);
    if (InThread(row.order1.ToText(), root)) rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t EntriesBefore(db::Connection& db, const std::optional<TableVersion>& version,
                           const MessageRow& row) {
  const std::int64_t id = row.id.ToInteger().value_or(0);
  if (row.order1.is_null()) return ReadWholeNumber(db, kCountNullOrder1Before, {Value(id)});
  return ListingAnchors::Instance().EntriesBefore(db, version, row.order1.ToText(), id);
}

}  // namespace vorel::store
