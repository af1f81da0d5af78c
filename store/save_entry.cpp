#include "store/save_entry.h"

#include <optional>
#include <string>
#include <vector>

#include "host/db/connection.h"
#include "host/db/recordset.h"
#include "host/db/shared_write_transaction.h"
#include "host/value.h"
#include "store/decimal_digits.h"
#include "store/message_markup.h"
#include "store/message_table.h"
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
};

std::int64_t WholeNumberOr0(const Value& value) { return value.ToInteger().value_or(0); }

// Raises EXPER on every earlier row of the poster at once; the new row's
// count is the raised value of the last of them in thread order, or 1 for
// a first entry.
std::int64_t RaiseExperience(db::Connection& db, const PostedEntry& entry) {
  RunStatement(db, SchemaFor(db.dialect()).raise_poster_entries,
               {Value(entry.name), Value(entry.mail)});
  db::Recordset last;
  OpenForReading(last, kSelectPosterLastCount, db, {Value(entry.name), Value(entry.mail)});
  return last.Eof() ? 1 : WholeNumberOr0(last.Fields(0).value());
}

Value IcqValue(const std::string& field) {
  if (field.empty()) return Value::Null();
  const std::optional<std::int64_t> number = ParseDecimalDigits(field);
  if (!number) throw Refused{SaveRefusal::kIcqNotANumber};
  return Value(*number);
}

std::optional<std::string> SmallestKey(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSmallestKey, db);
  if (rs.Eof()) return std::nullopt;
  return rs.Fields("order1").value().ToText();
}

void InsertThreadStart(db::Connection& db, const PostedEntry& entry, const std::string& message,
                       const Value& icq, SavedEntry& saved) {
  saved.order1 = NextRootKey(SmallestKey(db));
  saved.id = ReadWholeNumber(
      db, kInsertThreadStart,
      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message),
       Value(saved.order1), Value(entry.quest), Value(saved.exper), Value(entry.pro), icq});
}

// Takes the reply's keys from its parent and raises the parent's count of
// replies, then inserts the reply.
void InsertReply(db::Connection& db, const PostedEntry& entry, const std::string& message,
                 const Value& icq, SavedEntry& saved) {
  const std::optional<std::int64_t> parent_id = ParseDecimalDigits(entry.replyid);
  {
    db::Recordset parent;
    if (parent_id) {
      parent.Open(kSelectEntryById, db, CursorType::kStatic, LockType::kOptimistic, -1,
                  {Value(*parent_id)});
    }
    if (!parent_id || parent.Eof()) throw Refused{SaveRefusal::kNoSuchParent};
    const std::int64_t replies = WholeNumberOr0(parent.Fields(sort_column::kOrder3).value());
    saved.order1 = ReplyKey(parent.Fields(sort_column::kOrder1).value().ToText(), replies);
    saved.order2 = WholeNumberOr0(parent.Fields(sort_column::kOrder2).value()) + 1;
    parent.Fields(sort_column::kOrder3).SetValue(replies + 1);
    parent.Update();
  }
  saved.id = ReadWholeNumber(db, kInsertReply,
                             {Value(entry.name), Value(entry.mail), Value(entry.topic),
                              Value(message), Value(saved.order1), Value(saved.order2),
                              Value(entry.quest), Value(saved.exper), Value(entry.pro), icq});
}

}  // namespace

SaveOutcome SaveEntry(std::string_view connect_string, const PostedEntry& entry) {
  SaveOutcome outcome;
  SavedEntry saved;
  try {
    const std::string message = MessageMarkup(entry.message);
    // The table is made first, on its own, so a refused save can't undo it.
    {
      db::Connection db;
      db.Open(connect_string);
      EnsureMessageTable(db);
    }
    db::RunInSharedWriteTransaction(connect_string, [&](db::Connection& db) {
      saved.exper = RaiseExperience(db, entry);
      outcome.poster_counted = true;
      const Value icq = IcqValue(entry.icq);
      if (entry.replyid.empty()) {
        InsertThreadStart(db, entry, message, icq, saved);
      } else {
        InsertReply(db, entry, message, icq, saved);
      }
    });
    outcome.saved = std::move(saved);
  } catch (const Refused& refused) {
    outcome.refusal = refused.why;
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

}  // namespace vorel::store
