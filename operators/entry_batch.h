// Entries checked for the board but not yet in it, put in many to a
// statement so that a long import moves the version row and the ranking
// once a batch rather than once an entry. Knows the IDs and ORDER1 keys it
// holds, for the checks of later entries. One import's, on its thread.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/db/connection.h"
#include "operators/entry_columns.h"

namespace vorel::operators {

class EntryBatch {
 public:
  // Entries a full batch holds: well within either engine's limit on a
  // statement's parameters.
  static constexpr std::size_t kEntries = 256;

  bool HasId(const Value& id) const;
  bool HasKey(const Value& order1) const;

  // Holds `entry`; writes the batch when it is full. Throws DatabaseError.
  void Add(db::Connection& db, const Entry& entry);
  // Writes what it holds, in the order added. Throws DatabaseError.
  void Write(db::Connection& db);

 private:
  std::vector<Value> values_;  // each entry's columns, then its NAME and MAIL again
  std::size_t entries_ = 0;
  std::unordered_set<std::string> ids_;
  std::unordered_set<std::string> keys_;
};

}  // namespace vorel::operators
