/*
 * Collects entries with their line numbers, then checks and inserts them a batch at a time. Add
 * fills two parallel vectors and calls Write at the store's batch size. Write asks the board once
 * for the taken IDs and once for the taken keys, then walks the entries in order, adding each to
 * those sets so that later lines are checked against earlier ones. The insert comes after the last
 * check. After the last Add the caller must call Write itself, or a part-filled batch never
 * reaches the board.
 */
#include "operators/entry_batch.h"

#include <string>
#include <unordered_set>

#include "operators/operator_error.h"
#include "store/bulk_insert.h"
#include "store/thread_keys.h"

namespace vorel::operators {
namespace {

// Positions in kEntryColumns; they must change with it.
constexpr std::size_t kId = 0;
constexpr std::size_t kOrder1 = 5;
constexpr std::size_t kOrder2 = 6;

using Known = std::unordered_set<std::string>;

// A null or missing ID or key matches nothing, as in a comparison of the
// engines'.
bool Given(const Value& value) { return !value.is_null() && !value.is_empty(); }
bool Has(const Known& known, const Value& value) {
  return Given(value) && known.contains(value.ToText());
}

}  // namespace

void EntryBatch::Add(db::Connection& db, const Entry& entry, std::int64_t line) {
  entries_.push_back(entry);
  lines_.push_back(line);
  if (entries_.size() == store::EntriesPerBatch(db)) Write(db);
}

void EntryBatch::Write(db::Connection& db) {
  if (entries_.empty()) return;
  std::vector<Value> ids;
  std::vector<Value> keys;  // each entry's ORDER1, and its parent's
  for (const Entry& entry : entries_) {
    if (Given(entry[kId])) ids.push_back(entry[kId]);
    if (Given(entry[kOrder1])) keys.push_back(entry[kOrder1]);
    const std::string key = entry[kOrder1].ToText();
    // A reply needs its parent looked up as well: "999999-0" has depth 1 and asks for "999999"
    // too.
    if (store::KeyDepth(key) > 0) keys.push_back(Value(std::string(store::ParentKey(key))));
  }
  Known taken_ids = store::IdsInBoard(db, std::move(ids));
  Known taken_keys = store::KeysInBoard(db, std::move(keys));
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
    const std::int64_t dashes = store::KeyDepth(key);
    // A null ORDER2 gives no integer, which is unequal to any count, so it is refused here.
    if (entry[kOrder2].ToInteger() != dashes) {
      throw ImportError(line, "ORDER2 is " + entry[kOrder2].ToText() + ", but the ORDER1 " + key +
                                  " has " + std::to_string(dashes) + " \"-\" parts");
    }
    if (const std::optional<std::string> fault = store::KeyShapeFault(key)) {
      throw ImportError(line, "ORDER1 " + key + ": " + *fault);
    }
    const std::string parent(store::ParentKey(key));
    // The parent may come from the board, earlier batches included, or from an earlier line of
    // this batch.
    if (dashes > 0 && !taken_keys.contains(parent)) {
      throw ImportError(line, "the reply " + key + " answers " + parent +
                                  ", which is neither in the board nor on an earlier line");
    }
    // Later lines find this one taken, and may answer it.
    if (Given(entry[kId])) taken_ids.insert(entry[kId].ToText());
    if (Given(entry[kOrder1])) taken_keys.insert(key);
  }
  store::InsertEntries(db, entries_);
  entries_.clear();
  lines_.clear();
}

}  // namespace vorel::operators
