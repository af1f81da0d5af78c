#include "operators/board_import.h"

#include <string>

#include "host/db/recordset.h"
#include "operators/entry_batch.h"
#include "operators/operator_error.h"
#include "store/message_table.h"
#include "store/table_version.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

constexpr std::size_t kId = 0;
constexpr std::size_t kOrder1 = 5;
constexpr std::size_t kOrder2 = 6;

bool Exists(db::Connection& db, std::string_view sql, const Value& value) {
  db::Recordset rs;
  rs.Open(sql, db, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, {value});
  return !rs.Eof();
}

// Against the board and the earlier lines not yet written (`batch`).
void CheckEntry(db::Connection& db, const EntryBatch& batch, const Entry& entry,
                std::int64_t line) {
  if (batch.HasId(entry[kId]) || Exists(db, "SELECT 1 FROM sort WHERE ID = ?", entry[kId])) {
    throw ImportError(line, "the ID " + entry[kId].ToText() + " is already taken");
  }
  const std::string key = entry[kOrder1].ToText();
  if (batch.HasKey(entry[kOrder1]) ||
      Exists(db, "SELECT 1 FROM sort WHERE ORDER1 = ?", entry[kOrder1])) {
    throw ImportError(line, "the ORDER1 " + key + " is already taken");
  }
  std::int64_t dashes = 0;
  for (char c : key) dashes += c == '-' ? 1 : 0;
  if (entry[kOrder2].ToInteger() != dashes) {
    throw ImportError(line, "ORDER2 is " + entry[kOrder2].ToText() + ", but the ORDER1 " + key +
                                " has " + std::to_string(dashes) + " \"-\" parts");
  }
  const std::size_t last = key.rfind('-');
  if (last == std::string::npos) return;
  const std::string parent = key.substr(0, last);
  if (!batch.HasKey(Value(parent)) &&
      !Exists(db, "SELECT 1 FROM sort WHERE ORDER1 = ?", Value(parent))) {
    throw ImportError(line, "the reply " + key + " answers " + parent +
                                ", which is neither in the board nor on an earlier line");
  }
}

}  // namespace

std::int64_t ImportEntriesWithin(db::Connection& db, EntrySource& source, Progress& progress,
                                 const StopRequest& stop, std::int64_t input_bytes) {
  Entry entry;
  EntryBatch batch;
  std::int64_t stored = 0;
  while (source.Next(entry)) {
    CheckEntry(db, batch, entry, source.line());
    batch.Add(db, entry);
    ++stored;
    if ((stored & 1023) == 0) {
      stop.Check();
      if (input_bytes > 0 && source.bytes_read() > 0) {
        progress.SetTotal(stored * input_bytes / source.bytes_read());
      }
    }
    progress.Advance();
  }
  batch.Write(db);
  stop.Check();
  return stored;
}

std::int64_t ImportEntries(db::Connection& db, EntrySource& source, const ImportOptions& options,
                           Progress& progress, const StopRequest& stop) {
  store::EnsureMessageTable(db);
  if (db.dialect() == db::Dialect::kSqlite) db.Execute("PRAGMA temp_store = MEMORY");
  store::Transaction transaction(db);
  const std::int64_t before = store::CountEntries(db);
  if (before > 0 && !options.append) {
    throw OperatorError("the board already has " + std::to_string(before) +
                        " entries; import into an empty board, or add --append");
  }
  const std::int64_t stored = ImportEntriesWithin(db, source, progress, stop, options.input_bytes);
  transaction.Commit();
  progress.Finish();
  return stored;
}

}  // namespace vorel::operators
