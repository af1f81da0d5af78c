#include "operators/entry_batch.h"

#include <string_view>

#include "host/db/recordset.h"

namespace vorel::operators {
namespace {

constexpr std::size_t kId = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kMail = 2;
constexpr std::size_t kOrder1 = 5;

// What an ID or key is known by; a null or empty one matches nothing.
bool Known(const std::unordered_set<std::string>& known, const Value& value) {
  return !value.is_null() && !value.is_empty() && known.contains(value.ToText());
}

// `entries` entries with every column given, their IDs too, each followed
// by its NAME and MAIL again. Into the rows' own table, so a value given as
// null stays null (through the view a null ORDER2, ORDER3 or ADDDATE takes
// the column's default); a row holds EXPER as of its poster's raises so far.
std::string InsertEntries(std::size_t entries) {
  constexpr std::string_view kRow =
      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "(SELECT coalesce(max(RAISES), 0) FROM sort_posters WHERE NAME = ? AND MAIL = ?))";
  std::string sql =
      "INSERT INTO sort_entries (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, "
      "LINE, EXPER, PRO, ICQ, RAISED) VALUES ";
  for (std::size_t i = 0; i < entries; ++i) {
    if (i > 0) sql += ", ";
    sql += kRow;
  }
  return sql;
}

}  // namespace

bool EntryBatch::HasId(const Value& id) const { return Known(ids_, id); }
bool EntryBatch::HasKey(const Value& order1) const { return Known(keys_, order1); }

void EntryBatch::Add(db::Connection& db, const Entry& entry) {
  if (values_.empty()) values_.reserve(kEntries * (entry.size() + 2));
  values_.insert(values_.end(), entry.begin(), entry.end());
  values_.push_back(entry[kName]);
  values_.push_back(entry[kMail]);
  ++entries_;
  if (!entry[kId].is_null() && !entry[kId].is_empty()) ids_.insert(entry[kId].ToText());
  if (!entry[kOrder1].is_null() && !entry[kOrder1].is_empty()) {
    keys_.insert(entry[kOrder1].ToText());
  }
  if (entries_ == kEntries) Write(db);
}

void EntryBatch::Write(db::Connection& db) {
  if (entries_ == 0) return;
  static const std::string kFull = InsertEntries(kEntries);
  db::Recordset rs;
  rs.Open(entries_ == kEntries ? kFull : InsertEntries(entries_), db, db::CursorType::kStatic,
          db::LockType::kOptimistic, -1, std::move(values_));
  values_.clear();
  entries_ = 0;
  ids_.clear();
  keys_.clear();
}

}  // namespace vorel::operators
