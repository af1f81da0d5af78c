/*
 * Moves a board's index between two states, told by BUILT_UPTO: a number while it is being built,
 * NULL once ready. BuildSearchIndexStep walks the entries by ID and moves the number on; when it
 * finds none left it writes NULL, and from then CatchUpSearchIndex applies the queue. A queued row
 * with a NULL ID sends either of them back to an empty index. Index, queue and state change in one
 * transaction, so a failed step leaves them in agreement.
 */
#include "store/search_index.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "db/recordset.h"
#include "store/search_grams.h"
#include "store/search_statements.h"
#include "store/search_text.h"
#include "store/statement_runs.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

constexpr std::int64_t kQueueIdsABatch = 256;
// Below the IDs in use, so `ID > ?` also takes in entries numbered 0 or less.
constexpr std::int64_t kNothingBuilt = std::numeric_limits<std::int64_t>::min();

std::int64_t IdOf(const Value& value) { return value.ToInteger().value_or(0); }

// The state row: (built up to, ready).
std::pair<std::int64_t, bool> ReadBuiltUpTo(db::Connection& board) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSearchBuiltUpTo, board);
  // Without a state row the index counts as not built.
  if (rs.Eof()) return {kNothingBuilt, false};
  const bool ready = IdOf(rs.Fields(1).value()) != 0;
  return {ready ? 0 : IdOf(rs.Fields(0).value()), ready};
}

void AddEntry(db::Connection& board, const SearchStatements& statements, std::int64_t id,
              const SearchableText& text) {
  RunStatement(board, statements.insert_grams, EncodeEntry(board.dialect(), id, text));
}

void RemoveEntry(db::Connection& board, const SearchStatements& statements, std::int64_t id,
                 const SearchableText* old_text) {
  if (board.dialect() == db::Dialect::kPostgres) {
    RunStatement(board, statements.delete_grams, {Value(id)});
  } else if (old_text != nullptr) {
    // FTS5 must be given the very tokens the row was added with, so the old text goes through the
    // same EncodeEntry. Without old text nothing is removed.
    RunStatement(board, statements.delete_grams, EncodeEntry(board.dialect(), id, *old_text));
  }
}

// Indexes the entry as the table holds it now, if it is there.
void AddCurrent(db::Connection& board, const SearchStatements& statements, std::int64_t id) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSearchedColumns, board, {Value(id)});
  // The entry has been deleted since the change was queued; its removal is all that was needed.
  if (rs.Eof()) return;
  AddEntry(board, statements, id,
           SearchableTextOf(rs.Fields(2).value(), rs.Fields(3).value(), rs.Fields(1).value(),
                            rs.Fields(4).value()));
}

// Opens no transaction; the callers hold one. Emptying the queue also drops the NULL-ID request,
// which would otherwise restart every later step. The other changes can go because the build reads
// the entries as they now are.
void Restart(db::Connection& board) {
  RunStatement(board, SearchStatementsFor(board.dialect()).delete_all_grams);
  RunStatement(board, kDeleteSearchQueue);
  RunStatement(board, kUpdateSearchBuiltUpTo, {Value(kNothingBuilt)});
}

// Entries' encoded grams gathered for one insert_grams_in_bulk: their IDs
// and their arrays, each as an array's text.
class BulkGrams {
 public:
  // IDs 7 and 8 with "{1,-2}" and "{3}" give {7,8 and {"{1,-2}","{3}" until Values() adds the
  // closing braces. The quotes keep an inner array's commas from parting it; its digits, signs and
  // braces need no escaping.
  void Add(const std::vector<Value>& encoded) {
    ids_ += ids_.empty() ? "{" : ",";
    ids_ += std::to_string(IdOf(encoded[0]));
    arrays_ += arrays_.empty() ? "{\"" : ",\"";
    arrays_ += encoded[1].ToText();
    arrays_ += '"';
  }
  bool empty() const { return ids_.empty(); }
  std::vector<Value> Values() const { return {Value(ids_ + "}"), Value(arrays_ + "}")}; }

 private:
  std::string ids_;
  std::string arrays_;
};

struct QueuedChange {
  std::int64_t seq = 0;
  bool old = false;       // the row was there before, as these columns say
  SearchableText before;  // the embedded engine's only
};

// One batch of the queue: the changes of its first IDs, in order.
// Returns false when the queue is empty.
bool ApplyQueueBatch(db::Connection& board) {
  const SearchStatements& statements = SearchStatementsFor(board.dialect());
  // Rows arrive by SEQ, so each ID's vector begins with its earliest change.
  std::map<std::int64_t, std::vector<QueuedChange>> changes;
  {
    db::Recordset rs;
    OpenForReading(rs, statements.select_queue_batch, board, {Value(kQueueIdsABatch)});
    for (; !rs.Eof(); rs.MoveNext()) {
      QueuedChange change;
      change.seq = IdOf(rs.Fields(0).value());
      change.old = IdOf(rs.Fields(2).value()) != 0;
      if (change.old) {
        change.before = SearchableTextOf(rs.Fields(4).value(), rs.Fields(5).value(),
                                         rs.Fields(3).value(), rs.Fields(6).value());
      }
      changes[IdOf(rs.Fields(1).value())].push_back(std::move(change));
    }
  }
  if (changes.empty()) return false;
  for (const auto& [id, queued] : changes) {
    // The index holds the entry as it was before its first change queued.
    const QueuedChange& first = queued.front();
    // On the embedded engine, an entry inserted and then edited has a first change with old false:
    // the index never held it, so only its current text is added. The server's query gives 0 for
    // OLD every time, so there the row is deleted by ID regardless.
    if (first.old || board.dialect() == db::Dialect::kPostgres) {
      RemoveEntry(board, statements, id, first.old ? &first.before : nullptr);
    }
    AddCurrent(board, statements, id);
    // Deletes by SEQ just the rows read above, so a change queued later keeps its row for another
    // batch.
    for (const QueuedChange& change : queued) {
      RunStatement(board, kDeleteSearchQueueRow, {Value(change.seq)});
    }
  }
  return true;
}

}  // namespace

bool SearchIndexReady(db::Connection& board) { return ReadBuiltUpTo(board).second; }

bool CatchUpSearchIndex(db::Connection& board) {
  if (!SearchIndexReady(board)) return false;
  // The limit counts queue rows: 600 changes to 600 entries take three rounds, of 256, 256 and 88.
  while (ReadWholeNumber(board, kSelectAnySearchQueued) != 0) {
    Transaction transaction(board);
    // Asked again inside the transaction, since another connection may have restarted the index
    // after the first look.
    if (!ReadBuiltUpTo(board).second) return false;
    // Needs its own query: the batch's `ID IN` never matches a NULL ID.
    if (ReadWholeNumber(board, kSelectSearchRestartQueued) != 0) {
      Restart(board);
      transaction.Commit();
      return false;
    }
    const bool applied = ApplyQueueBatch(board);
    transaction.Commit();
    // The queue was emptied by another connection between the loop's test and this transaction.
    if (!applied) break;
  }
  return true;
}

SearchBuild BuildSearchIndexStep(db::Connection& board, std::int64_t entries) {
  Transaction transaction(board);
  if (ReadWholeNumber(board, kSelectSearchRestartQueued) != 0) Restart(board);
  const auto [built_upto, ready] = ReadBuiltUpTo(board);
  // Leaving without a commit loses nothing: had Restart run just above, ready would be false.
  if (ready) return {true, 0};
  const SearchStatements& statements = SearchStatementsFor(board.dialect());
  if (built_upto == kNothingBuilt && !statements.before_build.empty()) {
    board.Execute(statements.before_build);
  }
  SearchBuild build;
  std::int64_t last = built_upto;
  BulkGrams bulk;
  {
    db::Recordset rs;
    OpenForReading(rs, kSelectSearchedColumnsAfter, board, {Value(built_upto), Value(entries)});
    for (; !rs.Eof(); rs.MoveNext()) {
      last = IdOf(rs.Fields(0).value());
      const SearchableText text = SearchableTextOf(rs.Fields(2).value(), rs.Fields(3).value(),
                                                   rs.Fields(1).value(), rs.Fields(4).value());
      if (statements.insert_grams_in_bulk.empty()) {
        AddEntry(board, statements, last, text);
      } else {
        bulk.Add(EncodeEntry(board.dialect(), last, text));
      }
      ++build.indexed;
    }
  }
  if (!bulk.empty()) RunStatement(board, statements.insert_grams_in_bulk, bulk.Values());
  // The build ends with the step that finds nothing, not the one that adds the last entry: 250
  // entries at 100 a step take four, adding 100, 100, 50 and 0.
  if (build.indexed == 0 && !statements.after_build.empty()) {
    board.driver().LiftStatementTimeoutForTransaction();
    board.Execute(statements.after_build);
  }
  // The changes of the entries just indexed are in the index as read.
  if (build.indexed == 0) {
    // What is above the mark now can only concern entries that are gone. Rows at or below it stay
    // for CatchUpSearchIndex, as those entries may have changed after they were indexed.
    RunStatement(board, kDeleteSearchQueueAbove, {Value(built_upto)});
    RunStatement(board, kUpdateSearchBuiltUpTo, {Value::Null()});
    build.ready = true;
  } else {
    // With the mark at 100 and last at 200, changes to IDs 101 to 200 are dropped and one to ID 40
    // stays. Applied later, a dropped change would have the embedded engine remove old tokens the
    // index never held.
    RunStatement(board, kDeleteSearchQueueFrom, {Value(built_upto), Value(last)});
    RunStatement(board, kUpdateSearchBuiltUpTo, {Value(last)});
  }
  transaction.Commit();
  return build;
}

void RestartSearchIndex(db::Connection& board) {
  Transaction transaction(board);
  Restart(board);
  transaction.Commit();
}

bool SearchBuildLeftAtMost(db::Connection& board, std::int64_t entries) {
  const auto [built_upto, ready] = ReadBuiltUpTo(board);
  if (ready) return true;
  // A build whose last step makes an index over every row is short only
  // on a small board.
  const bool whole = !SearchStatementsFor(board.dialect()).after_build.empty();
  // The limit of entries + 1 stops the count as soon as the answer is known: for 500, it reads at
  // most 501 rows, and 501 means too many.
  return ReadWholeNumber(board, kSelectEntriesAfterCount,
                         {Value(whole ? kNothingBuilt : built_upto), Value(entries + 1)}) <=
         entries;
}

}  // namespace vorel::store
