#include "store/save_entry.h"

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/recordset.h"
#include "db/shared_write_transaction.h"
#include "base/value.h"
#include "store/bans.h"
#include "base/whole_number.h"
#include "store/entry_origins.h"
#include "store/message_markup.h"
#include "store/message_table.h"
#include "store/save_on_server.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/table_schema.h"
#include "store/thread_keys.h"

namespace vorel::store {
namespace {

using db::CursorType;
using db::LockType;

// Thrown inside the save's transaction to undo it for a refusal.
struct Refused {
  SaveRefusal why;
  std::int64_t retry_after_seconds = 0;
};

std::int64_t WholeNumberOr0(const Value& value) { return value.ToInteger().value_or(0); }

// Raises EXPER on every earlier row of the poster at once; the new row's
// count is the raised value of the last of them in thread order, or 1 for
// a first entry. Throws Refused where the engine cannot raise the count.
Value RaiseExperience(db::Connection& db, const PostedEntry& entry) {
  const TableSchema& schema = SchemaFor(db.dialect());
  if (!schema.count_posters_at_largest_count.empty() &&
      ReadWholeNumber(db, schema.count_posters_at_largest_count,
                      {Value(entry.name), Value(entry.mail), Value(entry.name),
                       Value(entry.mail)}) > 0) {
    throw Refused{SaveRefusal::kCountAtLargest};
  }
  for (const std::string& statement : schema.raise_poster_entries) {
    RunStatement(db, statement, {Value(entry.name), Value(entry.mail)});
  }
  db::Recordset last;
  OpenForReading(last, kSelectPosterLastCount, db, {Value(entry.name), Value(entry.mail)});
  if (last.Eof()) return Value(std::int64_t{1});
  const Value count = last.Fields(0).value();
  if (count.kind() == ValueKind::kReal && !count.ToInteger()) return count;
  return Value(WholeNumberOr0(count));
}

Value IcqValue(const std::string& field) {
  if (field.empty()) return Value::Null();
  const std::optional<std::int64_t> number = ParseWholeNumber(field);
  if (!number) throw Refused{SaveRefusal::kIcqNotANumber};
  return Value(*number);
}

void InsertThreadStart(db::Connection& db, const PostedEntry& entry, const std::string& message,
                       const Value& icq, SavedEntry& saved) {
  saved.order1 = NextRootKey(SmallestBoardKey(db));
  saved.id =
      ReadWholeNumber(db, kInsertThreadStart,
                      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message),
                       Value(saved.order1), Value(entry.quest), Value(saved.exper),
                       Value(entry.pro), icq, Value(entry.name), Value(entry.mail)});
}

// Takes the reply's keys from its parent and raises the parent's count of
// replies, then inserts the reply.
void InsertReply(db::Connection& db, const PostedEntry& entry, const std::string& message,
                 const Value& icq, SavedEntry& saved) {
  const std::optional<std::int64_t> parent_id = ParseWholeNumber(entry.replyid);
  {
    db::Recordset parent;
    if (parent_id) {
      parent.Open(kSelectEntryById, db, CursorType::kStatic, LockType::kReadOnly, -1,
                  {Value(*parent_id)});
    }
    if (!parent_id || parent.Eof()) throw Refused{SaveRefusal::kNoSuchParent};
    const std::int64_t replies = WholeNumberOr0(parent.Fields(sort_column::kOrder3).value());
    saved.order1 = ReplyKey(parent.Fields(sort_column::kOrder1).value().ToText(), replies);
    saved.order2 = WholeNumberOr0(parent.Fields(sort_column::kOrder2).value()) + 1;
    RunStatement(db, kSetReplyCount, {Value(replies + 1), Value(*parent_id)});
  }
  saved.id = ReadWholeNumber(
      db, kInsertReply,
      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message),
       Value(saved.order1), Value(saved.order2), Value(entry.quest), Value(saved.exper),
       Value(entry.pro), icq, Value(entry.name), Value(entry.mail)});
}

// The new entry's parent as its origin row keeps it; nullopt for a new
// thread. A `replyid` that is no number names no entry: no origin at all.
std::optional<std::optional<std::int64_t>> OriginParent(const PostedEntry& entry) {
  if (entry.replyid.empty()) return std::optional<std::int64_t>();
  const std::optional<std::int64_t> parent = ParseWholeNumber(entry.replyid);
  if (!parent) return std::nullopt;
  return parent;
}

// The first save of the same entry from the same address a moment ago. A
// post the board would refuse is refused, not taken for the first.
std::optional<EarlierEntry> FindRepeat(db::Connection& db, const PostedEntry& entry,
                                       const std::string& message, const SaveGuard& guard) {
  const auto parent = OriginParent(entry);
  if (!parent || (!entry.icq.empty() && !ParseWholeNumber(entry.icq))) return std::nullopt;
  return FindAlikeSince(db, {guard.address, *parent, entry.name, entry.mail, entry.topic, message},
                        guard.now - guard.repeat_seconds);
}

// Throws Refused when the address has used up its saves of the span.
void HoldToRateLimit(db::Connection& db, const SaveGuard& guard) {
  if (!guard.rate_limit.on()) return;
  const SavesInSpan span =
      CountSavesSince(db, guard.address, guard.now - guard.rate_limit.seconds + 1);
  if (span.count < guard.rate_limit.count) return;
  throw Refused{SaveRefusal::kRateLimited,
                SecondsUntilSlotFrees(guard.rate_limit, span.oldest, guard.now)};
}

}  // namespace

SaveOutcome SaveEntry(std::string_view connect_string, const PostedEntry& entry,
                      const SaveGuard& guard) {
  const bool guarded = !guard.address.empty();
  SaveOutcome outcome;
  SavedEntry saved;
  try {
    const std::string message = MessageMarkup(entry.message);
    // The table is made first, on its own, so a refused save can't undo it.
    // On the database server the save is one call of its function.
    bool on_server = false;
    {
      db::Connection db;
      db.Open(connect_string);
      EnsureMessageTable(db);
      on_server = db.dialect() == db::Dialect::kPostgres;
      if (guarded) {
        outcome.ban = FindBan(
            db, {guard.address, entry.name, entry.mail, entry.topic, entry.message}, guard.now);
        if (outcome.ban) throw Refused{SaveRefusal::kBanned};
      }
    }
    if (on_server) {
      // A refusal there wrote nothing: the savepoint needs no undoing.
      std::optional<Refused> refused;
      db::RunInSharedWriteTransaction(connect_string, [&](db::Connection& db) {
        const ServerSave save = SaveOnServer(db, entry, message, guard);
        outcome.poster_counted = save.poster_counted;
        outcome.repeated = save.repeated;
        if (save.used_up_key) NextRootKey(save.used_up_key);  // throws StoreFailure
        if (save.refusal) {
          refused = Refused{*save.refusal,
                            *save.refusal == SaveRefusal::kRateLimited
                                ? SecondsUntilSlotFrees(guard.rate_limit, save.oldest_save,
                                                        guard.now)
                                : 0};
        }
        saved = save.saved;
      });
      if (refused) throw *refused;
      outcome.saved = std::move(saved);
      return outcome;
    }
    db::RunInSharedWriteTransaction(connect_string, [&](db::Connection& db) {
      // In the write transaction, so saves from one address at once are
      // counted one after the other, by every process.
      if (guarded) {
        if (const std::optional<EarlierEntry> earlier = FindRepeat(db, entry, message, guard)) {
          saved = {earlier->id, earlier->order1, earlier->order2, Value(earlier->exper)};
          outcome.repeated = true;
          outcome.poster_counted = true;
          return;
        }
        HoldToRateLimit(db, guard);
        EraseOriginsBefore(db, guard.now - guard.address_days * 86400);
      }
      saved.exper = RaiseExperience(db, entry);
      outcome.poster_counted = true;
      const Value icq = IcqValue(entry.icq);
      if (entry.replyid.empty()) {
        InsertThreadStart(db, entry, message, icq, saved);
      } else {
        InsertReply(db, entry, message, icq, saved);
      }
      if (guarded) {
        if (const auto parent = OriginParent(entry)) {
          RecordOrigin(db, saved.id,
                       {guard.address, *parent, entry.name, entry.mail, entry.topic, message},
                       guard.now);
        }
      }
    });
    outcome.saved = std::move(saved);
  } catch (const Refused& refused) {
    outcome.refusal = refused.why;
    outcome.retry_after_seconds = refused.retry_after_seconds;
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

std::optional<std::string> SmallestBoardKey(db::Connection& db) {
  std::optional<std::string> after;
  for (;;) {
    db::Recordset rs;
    if (after) {
      OpenForReading(rs, kSelectDigitKeysAfter, db, {Value(*after)});
    } else {
      OpenForReading(rs, kSelectFirstDigitKeys, db);
    }
    if (rs.Eof()) return std::nullopt;
    for (; !rs.Eof(); rs.MoveNext()) {
      std::string key = rs.Fields("order1").value().ToText();
      if (IsBoardRootKey(std::string_view(key).substr(0, key.find('-')))) return key;
      after = std::move(key);
    }
  }
}

}  // namespace vorel::store
