/*
 * Carries out a save on the server as one call of sort_save. The numbers are parsed, the likeness
 * hash is taken and the time bounds are worked out here first; the outcome name in the answer is
 * then looked up in kOutcomes and turned into a ServerSave. A refusal comes back as a value, an
 * unknown outcome as an exception. Nothing here begins or commits a transaction itself.
 */
#include "store/save_on_server.h"

#include <string_view>
#include <vector>

#include "base/value.h"
#include "base/whole_number.h"
#include "db/recordset.h"
#include "store/likeness_hash.h"
#include "store/statement_runs.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

// Given its 17 values in the order of the function's arguments.
constexpr std::string_view kCallSave =
    "SELECT outcome, entry_id, entry_order1, entry_order2, entry_exper, oldest_save FROM "
    "sort_save(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

Value Whole(std::optional<std::int64_t> number) {
  return number ? Value(*number) : Value::Null();
}

Value Truth(bool truth) { return Value(truth ? "true" : "false"); }

// An outcome without a refusal need not be a stored entry: keys_used_up has none either and is
// told by used_up_key.
struct OutcomeName {
  std::string_view name;
  std::optional<SaveRefusal> refusal;
  bool poster_counted;
};

// As the save in the board's own process tells them: the poster counts as
// counted once the checks before the raise are passed.
constexpr OutcomeName kOutcomes[] = {
    {"saved", std::nullopt, true},
    {"repeated", std::nullopt, true},
    {"rate_limited", SaveRefusal::kRateLimited, false},
    {"count_at_largest", SaveRefusal::kCountAtLargest, false},
    {"icq_not_a_number", SaveRefusal::kIcqNotANumber, true},
    {"no_such_parent", SaveRefusal::kNoSuchParent, true},
    {"keys_used_up", std::nullopt, true},
};

}  // namespace

ServerSave SaveOnServer(db::Connection& db, const PostedEntry& entry,
                        const std::string& stored_message, const SaveGuard& guard) {
  const bool guarded = !guard.address.empty();
  const std::optional<std::int64_t> icq =
      entry.icq.empty() ? std::nullopt : ParseWholeNumber(entry.icq);
  // An empty icq and an unreadable one both go as NULL, so this flag tells them apart: 12a is sent
  // as NULL with true. The reply flag does the same for a replyid that is no number.
  const bool icq_bad = !entry.icq.empty() && !icq;
  const bool reply = !entry.replyid.empty();
  const std::optional<std::int64_t> parent =
      reply ? ParseWholeNumber(entry.replyid) : std::nullopt;
  // Taken over the message as stored and the parent, so the same words under another parent hash
  // as another entry.
  const std::int64_t likeness =
      LikenessHash(entry.name, entry.mail, entry.topic, stored_message, parent);
  const bool limited = guarded && guard.rate_limit.on();

  db::Recordset rs;
  // The added second makes the span exact: at 1060 with a limit over 60 seconds the bound is 1001,
  // so a save at 1000 no longer counts.
  OpenForReading(
      rs, kCallSave, db,
      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(stored_message),
       Value(entry.quest), Value(entry.pro), Whole(icq), Truth(icq_bad), Truth(reply),
       Whole(parent), guarded ? Value(guard.address) : Value::Null(), Value(guard.now),
       Value(likeness), Value(guard.now - guard.repeat_seconds),
       limited ? Value(guard.rate_limit.count) : Value::Null(),
       Value(guard.now - guard.rate_limit.seconds + 1),
       Value(guard.now - guard.address_days * 86400)});
  const std::string outcome = rs.Fields(0).value().ToText();
  const OutcomeName* known = nullptr;
  for (const OutcomeName& each : kOutcomes) {
    if (each.name == outcome) known = &each;
  }
  if (known == nullptr) {
    throw StoreFailure("The board could not store the entry.",
                       "sort_save answered '" + outcome + "'");
  }
  ServerSave save;
  save.repeated = outcome == "repeated";
  save.refusal = known->refusal;
  save.poster_counted = known->poster_counted;
  // The entry_order1 column has two uses: the entry's key, or here the key that left no room for
  // another.
  if (outcome == "keys_used_up") save.used_up_key = rs.Fields(2).value().ToText();
  save.oldest_save = rs.Fields(5).value().ToInteger().value_or(0);
  // Missing numbers become 0, so look at the refusal and used_up_key before using these fields.
  save.saved = {rs.Fields(1).value().ToInteger().value_or(0), rs.Fields(2).value().ToText(),
                rs.Fields(3).value().ToInteger().value_or(0),
                Value(rs.Fields(4).value().ToInteger().value_or(0))};
  return save;
}

}  // namespace vorel::store
