// Putting many entries into the board at once, as an import or a copy
// does: which of their IDs and keys the board already holds, then the
// entries a batch to a statement, each with every column given and its ID,
// into the rows' own table (so a value given as null stays null) and
// holding EXPER as of its poster's raises so far. The triggers count each
// row in the version row and the ranking. The caller checks the entries
// and holds the transaction. Each call runs on the caller's connection and
// thread; throws DatabaseError.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/connection.h"
#include "store/entry_values.h"

namespace vorel::store {

// Readies `db` for a long write of many rows. REQUIRES: no transaction
// under way.
void PrepareBulkWrite(db::Connection& db);

// The entries a full batch holds on `db`'s engine.
std::size_t EntriesPerBatch(db::Connection& db);

// Which of `ids`, and which of `keys` (ORDER1 values), the board holds, as
// text. Nulls match nothing.
std::unordered_set<std::string> IdsInBoard(db::Connection& db, std::vector<Value> ids);
std::unordered_set<std::string> KeysInBoard(db::Connection& db, std::vector<Value> keys);

// Writes `entries` in their order, as one statement. REQUIRES: a write
// transaction under way, the message table made, at most EntriesPerBatch.
void InsertEntries(db::Connection& db, std::span<const EntryValues> entries);

}  // namespace vorel::store
