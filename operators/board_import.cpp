/*
 * Reads entries from a source into the board in batches, then the rows of the side tables one at a
 * time, all under a single transaction that ImportEntries opens and commits. The entries are
 * flushed before the first side row is checked, so a side row may name an entry of the same input.
 * An exception on the way leaves the commit unreached.
 */
#include "operators/board_import.h"

#include <string>

#include "operators/entry_batch.h"
#include "operators/operator_error.h"
#include "store/ban_rules.h"
#include "store/bulk_insert.h"
#include "store/entry_origins.h"
#include "store/message_table.h"
#include "store/table_version.h"
#include "store/transaction.h"

namespace vorel::operators {
namespace {

// The next entry of `source`; when the source finds a line malformed,
// the lines before it are checked first, so that the first bad line is
// the one named.
bool Next(db::Connection& db, EntrySource& source, EntryBatch& batch, Entry& entry) {
  try {
    return source.Next(entry);
  } catch (const ImportError&) {
    // When a waiting line is refused here, that error leaves the function in place of the
    // source's, and the rethrow below is not reached.
    batch.Write(db);
    throw;
  }
}

// What a side table's row needs before it is stored, and how a refusal
// names it.
struct SideRowRule {
  const char* taken;     // the ID is taken in its table
  const char* no_entry;  // its entry is not there; nullptr: it names none
};

SideRowRule RuleOf(store::SideTable table) {
  switch (table) {
    case store::SideTable::kHidden:
      return {"the entry %ID is already hidden",
              "the hidden entry %ID is neither in the board nor on an earlier line"};
    case store::SideTable::kBans:
      return {"the ban ID %ID is already taken", nullptr};
    case store::SideTable::kModerators:
      return {"the moderator ID %ID is already taken", nullptr};
    case store::SideTable::kModerationLog:
      return {"the moderation log record ID %ID is already taken", nullptr};
    case store::SideTable::kOrigins:
      break;
  }
  return {"the origin of entry %ID is already kept",
          "the origin's entry %ID is neither in the board nor on an earlier line"};
}

// `text` must contain "%ID": without it find gives npos and replace throws std::out_of_range. Only
// the first one is filled in.
std::string WithId(std::string text, std::int64_t id) {
  return text.replace(text.find("%ID"), 3, std::to_string(id));
}

void CheckSideRow(db::Connection& db, const store::SideRow& row, std::int64_t line) {
  const std::int64_t id = row.values[0].AsInteger();
  const SideRowRule rule = RuleOf(row.table);
  if (store::SideRowTaken(db, row.table, id)) throw ImportError(line, WithId(rule.taken, id));
  // Looks in the board alone: the input's own entries were written there before the side rows
  // began.
  if (rule.no_entry && store::IdsInBoard(db, {row.values[0]}).empty()) {
    throw ImportError(line, WithId(rule.no_entry, id));
  }
  if (row.table == store::SideTable::kBans && !store::BanKindNamed(row.values[1].ToText())) {
    throw ImportError(
        line, "KIND is " + row.values[1].ToText() + ", not one of address, name, mail and word");
  }
}

void ImportSideRows(db::Connection& db, EntrySource& source, BoardRows& rows,
                    const StopRequest& stop) {
  store::SideRow row;
  std::int64_t stored = 0;
  while (source.NextSideRow(row)) {
    CheckSideRow(db, row, source.line());
    store::InsertSideRow(db, row);
    ++rows.of(row.table);
    if ((++stored & 1023) == 0) stop.Check();
  }
  // Hidden rows and origins go by the ID of an entry, so they alone do not call for this.
  if (rows.bans + rows.moderators + rows.moderation_log > 0) store::MoveNumberingPast(db);
  // (The likeness hash is worked out anew from the entries, as a copy's.)
  if (rows.origins > 0) store::FillMissingLikeness(db);
}

}  // namespace

std::int64_t ImportEntriesWithin(db::Connection& db, EntrySource& source, Progress& progress,
                                 const StopRequest& stop, std::int64_t input_bytes) {
  Entry entry;
  EntryBatch batch;
  std::int64_t stored = 0;
  while (Next(db, source, batch, entry)) {
    batch.Add(db, entry, source.line());
    ++stored;
    if ((stored & 1023) == 0) {
      stop.Check();
      // Guards the division, and leaves the total alone when the input's size is unknown. With
      // 1,024 entries stored after 200,000 of 1,000,000 bytes, the total is put at 5,120.
      if (input_bytes > 0 && source.bytes_read() > 0) {
        progress.SetTotal(stored * input_bytes / source.bytes_read());
      }
    }
    progress.Advance();
  }
  // The last batch is seldom full; its entries must be in the board before the caller checks side
  // rows or commits.
  batch.Write(db);
  stop.Check();
  return stored;
}

BoardRows ImportEntries(db::Connection& db, EntrySource& source, const ImportOptions& options,
                        Progress& progress, const StopRequest& stop) {
  store::EnsureMessageTable(db);
  store::PrepareBulkWrite(db);
  store::Transaction transaction(db);
  const std::int64_t before = store::CountEntries(db);
  if (before > 0 && !options.append) {
    throw OperatorError("the board already has " + std::to_string(before) +
                        " entries; import into an empty board, or add --append");
  }
  BoardRows rows;
  rows.entries = ImportEntriesWithin(db, source, progress, stop, options.input_bytes);
  ImportSideRows(db, source, rows, stop);
  // The last point at which a stop still undoes everything; after the commit the rows stay.
  stop.Check();
  transaction.Commit();
  progress.Finish();
  return rows;
}

}  // namespace vorel::operators
