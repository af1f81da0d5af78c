#include "operators/entry_batch.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "db/postgres_array.h"
#include "db/recordset.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

constexpr std::size_t kId = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kMail = 2;
constexpr std::size_t kOrder1 = 5;
constexpr std::size_t kOrder2 = 6;

using Known = std::unordered_set<std::string>;

// A null or missing ID or key matches nothing, as in a comparison of the
// engines'.
bool Given(const Value& value) { return !value.is_null() && !value.is_empty(); }
bool Has(const Known& known, const Value& value) {
  return Given(value) && known.contains(value.ToText());
}

std::string Placeholders(std::size_t count) {
  std::string out = "?";
  for (std::size_t i = 1; i < count; ++i) out += ", ?";
  return out;
}

// Which of `values` the board holds in `column` (of `type` on the server),
// as text. The server takes them as one array.
Known InBoard(db::Connection& db, std::string_view column, std::string_view type,
              std::vector<Value> values) {
  Known found;
  if (values.empty()) return found;
  std::string sql = "SELECT " + std::string(column) + " FROM sort WHERE " + std::string(column);
  if (db.dialect() == db::Dialect::kPostgres) {
    sql += " = ANY (?::" + std::string(type) + "[])";
    values = {Value(db::PostgresArray(values))};
  } else {
    sql += " IN (" + Placeholders(values.size()) + ")";
  }
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kForwardOnly, db::LockType::kReadOnly, -1, std::move(values));
  for (; !rs.Eof(); rs.MoveNext()) found.insert(rs.Fields(0).value().ToText());
  return found;
}

// The ORDER1 a reply answers (its own less the last "-N"); empty for a root.
std::string ParentKey(const std::string& key) {
  const std::size_t last = key.rfind('-');
  return last == std::string::npos ? std::string() : key.substr(0, last);
}

constexpr std::string_view kInsertColumns =
    "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, "
    "LINE, EXPER, PRO, ICQ, RAISED) ";

// Entries with every column given, their IDs too, into the rows' own
// table, so a value given as null stays null (through the view a null
// ORDER2, ORDER3 or ADDDATE takes the column's default); a row holds EXPER
// as of its poster's raises so far. On the embedded engine `entries` rows
// of values, each followed by its NAME and MAIL again; on the server one
// array a column, the rows written in their order.
std::string InsertEntries(std::size_t entries) {
  constexpr std::string_view kRow =
      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?))";
  std::string sql = std::string(kInsertColumns) + "VALUES ";
  for (std::size_t i = 0; i < entries; ++i) {
    if (i > 0) sql += ", ";
    sql += kRow;
  }
  return sql;
}

std::string InsertEntryArrays() {
  std::string arrays;
  std::string names;
  for (const EntryColumn& column : kEntryColumns) {
    if (!arrays.empty()) arrays += ", ";
    arrays += column.kind == ColumnKind::kWholeNumber ? "?::bigint[]" : "?::text[]";
    names += std::string(column.name) + ", ";
  }
  return std::string(kInsertColumns) + "SELECT r.ID, r.NAME, r.MAIL, r.TOPIC, r.MESSAGE, " +
         "r.ORDER1, r.ORDER2, r.ORDER3, r.ADDDATE, r.LINE, r.EXPER, r.PRO, r.ICQ, " +
         "(SELECT coalesce(max(p.RAISES), 0) FROM sort_posters p WHERE p.NAME = r.NAME AND " +
         "p.MAIL = r.MAIL) FROM unnest(" + arrays + ") WITH ORDINALITY AS r (" + names +
         "PLACE) ORDER BY r.PLACE";
}

void Insert(db::Connection& db, const std::vector<Entry>& entries) {
  std::vector<Value> values;
  std::string sql;
  if (db.dialect() == db::Dialect::kPostgres) {
    static const std::string kArrays = InsertEntryArrays();
    sql = kArrays;
    std::vector<Value> column(entries.size());
    for (std::size_t c = 0; c < kEntryColumns.size(); ++c) {
      for (std::size_t i = 0; i < entries.size(); ++i) column[i] = entries[i][c];
      values.push_back(Value(db::PostgresArray(column)));
    }
  } else {
    static const std::string kFull = InsertEntries(EntryBatch::EntriesFor(db::Dialect::kSqlite));
    sql = entries.size() == EntryBatch::EntriesFor(db::Dialect::kSqlite)
              ? kFull
              : InsertEntries(entries.size());
    values.reserve(entries.size() * (kEntryColumns.size() + 2));
    for (const Entry& entry : entries) {
      values.insert(values.end(), entry.begin(), entry.end());
      values.push_back(entry[kName]);
      values.push_back(entry[kMail]);
    }
  }
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kStatic, db::LockType::kOptimistic, -1, std::move(values));
}

}  // namespace

void EntryBatch::Add(db::Connection& db, const Entry& entry, std::int64_t line) {
  entries_.push_back(entry);
  lines_.push_back(line);
  if (entries_.size() == EntriesFor(db.dialect())) Write(db);
}

void EntryBatch::Write(db::Connection& db) {
  if (entries_.empty()) return;
  std::vector<Value> ids;
  std::vector<Value> keys;  // each entry's ORDER1, and its parent's
  for (const Entry& entry : entries_) {
    if (Given(entry[kId])) ids.push_back(entry[kId]);
    if (Given(entry[kOrder1])) keys.push_back(entry[kOrder1]);
    const std::string parent = ParentKey(entry[kOrder1].ToText());
    if (!parent.empty()) keys.push_back(Value(parent));
  }
  Known taken_ids = InBoard(db, "ID", "bigint", std::move(ids));
  Known taken_keys = InBoard(db, "ORDER1", "text", std::move(keys));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const std::int64_t line = lines_[i];
    if (Has(taken_ids, entry[kId])) {
      throw ImportError(line, "the ID " + entry[kId].ToText() + " is already taken");
    }
    const std::string key = entry[kOrder1].ToText();
    if (Has(taken_keys, entry[kOrder1])) {
      throw ImportError(line, "the ORDER1 " + key + " is already taken");
    }
    std::int64_t dashes = 0;
    for (char c : key) dashes += c == '-' ? 1 : 0;
    if (entry[kOrder2].ToInteger() != dashes) {
      throw ImportError(line, "ORDER2 is " + entry[kOrder2].ToText() + ", but the ORDER1 " + key +
                                  " has " + std::to_string(dashes) + " \"-\" parts");
    }
    const std::string parent = ParentKey(key);
    if (!parent.empty() && !taken_keys.contains(parent)) {
      throw ImportError(line, "the reply " + key + " answers " + parent +
                                  ", which is neither in the board nor on an earlier line");
    }
    // Later lines find this one taken, and may answer it.
    if (Given(entry[kId])) taken_ids.insert(entry[kId].ToText());
    if (Given(entry[kOrder1])) taken_keys.insert(key);
  }
  Insert(db, entries_);
  entries_.clear();
  lines_.clear();
}

}  // namespace vorel::operators
