/*
 * Turns one posted form into a stored row and a page answer. SavePost copies the form into a
 * PostedEntry, marks up the message and makes sure the table exists. One write transaction then
 * raises the poster's counts, checks the ICQ number and inserts the row as a thread start or a
 * reply, with the count RaiseExperience returned. An exception is held until the cookie has been
 * dealt with and then thrown on, so the redirect and the page's end are reached only after a
 * successful save.
 */
#include "store/save_post.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/db/connection.h"
#include "host/db/recordset.h"
#include "host/db/shared_write_transaction.h"
#include "host/page_errors.h"
#include "store/decimal_digits.h"
#include "store/message_markup.h"
#include "store/message_table.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/thread_keys.h"

namespace vorel::store {
namespace {

constexpr std::string_view kClosePageOpening = "<html><body onload=\"javascript:window.close()\">";
constexpr std::string_view kClosePageEnd = "</body></html>";
constexpr std::string_view kBoardFirstPage = "sort.asp?nextrecord=30";
constexpr std::string_view kCookie = "talven";

using db::CursorType;
using db::LockType;

// The fields of the entry form, as posted.
struct PostedEntry {
  std::string name;
  std::string mail;
  std::string icq;
  std::string message;
  std::string topic;
  std::string quest;
  std::string pro;
  std::string replyid;
  bool in_board_window = false;

  static PostedEntry From(IRequest& request) {
    PostedEntry entry;
    entry.name = request.Form("Name").ToText();
    entry.mail = request.Form("E-Mail").ToText();
    entry.icq = request.Form("icq").ToText();
    entry.message = request.Form("message").ToText();
    entry.topic = request.Form("topic").ToText();
    entry.quest = request.Form("quest").ToText();
    entry.pro = request.Form("pro").ToText();
    entry.replyid = request.Form("replyid").ToText();
    // Any text that isn't blank counts, whatever it says.
    entry.in_board_window = !request.Form("windows").IsBlank();
    return entry;
  }
};

// A value with no integer reading counts as 0, so such an EXPER rises to 1 and such an ORDER3
// numbers the next reply 0.
std::int64_t WholeNumberOr0(const Value& value) { return value.ToInteger().value_or(0); }

// Raises EXPER on each of the poster's rows in thread order; the new row's
// count is the last raised value, or 1 for a first entry.
std::int64_t RaiseExperience(db::Connection& db, const PostedEntry& entry) {
  db::Recordset rs;
  rs.Open(kSelectPosterEntries, db, CursorType::kStatic, LockType::kOptimistic, -1,
          {Value(entry.name), Value(entry.mail)});
  // Stays 1 when the poster has no rows. Counts of 9, 2 and 5 in thread order become 10, 3 and 6,
  // and 6 is returned: the last, not the highest.
  std::int64_t exper = 1;
  for (; !rs.Eof(); rs.MoveNext()) {
    db::Field field = rs.Fields(sort_column::kExper);
    exper = WholeNumberOr0(field.value()) + 1;
    field.SetValue(exper);
    rs.Update();
  }
  return exper;
}

void SetCookie(IResponse& response, const PostedEntry& entry, const SaveSettings& settings) {
  response.SetCookie(kCookie, "Name", entry.name);
  response.SetCookie(kCookie, "E-Mail", entry.mail);
  response.SetCookie(kCookie, "icq", entry.icq);
  response.SetCookieExpires(kCookie, settings.cookie_expires);
}

// An empty field is stored as NULL. "0123456789" becomes the number 123456789, while the cookie
// keeps the text as typed.
Value IcqValue(const std::string& field) {
  if (field.empty()) return Value::Null();
  const std::optional<std::int64_t> number = ParseDecimalDigits(field);
  if (!number) throw BadInputError("The ICQ number must be a whole number made of digits.");
  return Value(*number);
}

std::optional<std::string> SmallestKey(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectSmallestKey, db);
  if (rs.Eof()) return std::nullopt;
  return rs.Fields("order1").value().ToText();
}

// Root keys count down: an empty table gives 999999, a smallest key of 999999 gives 999998, so
// ascending order lists the newest thread first. The read and the insert must stay in one write
// transaction, or two saves could pick the same key.
void InsertThreadStart(db::Connection& db, const PostedEntry& entry, const std::string& message,
                       std::int64_t exper, const Value& icq) {
  const std::string key = NextRootKey(SmallestKey(db));
  // Values fill the placeholders by position, so their order must follow the statement's.
  RunStatement(db, kInsertThreadStart,
      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message), Value(key),
       Value(entry.quest), Value(exper), Value(entry.pro), icq});
}

// A parent with key 999999-2, depth 1 and 4 replies gives the new row key 999999-2-4 and depth 2,
// and its own count becomes 5.
void InsertReply(db::Connection& db, const PostedEntry& entry, const std::string& message,
                 std::int64_t exper, const Value& icq) {
  const std::optional<std::int64_t> parent_id = ParseDecimalDigits(entry.replyid);
  std::string key;
  std::int64_t depth = 0;
  {
    db::Recordset parent;
    if (parent_id) {
      parent.Open(kSelectEntryById, db, CursorType::kStatic, LockType::kOptimistic, -1,
                  {Value(*parent_id)});
    }
    // The order matters: without a parsed ID the recordset was not opened, so Eof must not be
    // asked.
    if (!parent_id || parent.Eof()) {
      throw BadInputError("The entry you are replying to does not exist.");
    }
    const std::int64_t replies = WholeNumberOr0(parent.Fields(sort_column::kOrder3).value());
    key = ReplyKey(parent.Fields(sort_column::kOrder1).value().ToText(), replies);
    depth = WholeNumberOr0(parent.Fields(sort_column::kOrder2).value()) + 1;
    // The next reply's number comes from this count; left unraised, it would give two replies the
    // same key.
    parent.Fields(sort_column::kOrder3).SetValue(replies + 1);
    parent.Update();
  }
  RunStatement(db, kInsertReply,
      {Value(entry.name), Value(entry.mail), Value(entry.topic), Value(message), Value(key),
       Value(depth), Value(entry.quest), Value(exper), Value(entry.pro), icq});
}

}  // namespace

SaveSettings SaveSettings::CookieForDays(std::int64_t days) {
  const std::int64_t now = clock::LocalNow().ToUnixSeconds();
  return SaveSettings{DateTime::FromUnixSeconds(now + days * 86400)};
}

void SavePost(IRequest& request, IResponse& response, std::string_view connect_string,
              const SaveSettings& settings) {
  // Written before the form is read, so a save that throws leaves this opening in the response.
  response.Write(kClosePageOpening);
  const PostedEntry entry = PostedEntry::From(request);
  const std::string message = MessageMarkup(entry.message);
  // The database work runs as one transaction (it may share its commit with
  // saves arriving at the same moment); the page objects stay on this thread.
  // The table is made first, on its own, so a refused save can't undo it.
  bool experience_raised = false;
  std::exception_ptr failure;
  try {
    {
      db::Connection db;
      db.Open(connect_string);
      EnsureMessageTable(db);
    }
    db::RunInSharedWriteTransaction(connect_string, [&](db::Connection& db) {
      const std::int64_t exper = RaiseExperience(db, entry);
      // Stays true if a later step throws and the raised counts are rolled back, so a refused ICQ
      // number or replyid still sets the cookie.
      experience_raised = true;
      // Checked before the replyid is looked at, so a form with both wrong is refused for its ICQ
      // number.
      const Value icq = IcqValue(entry.icq);
      if (entry.replyid.empty()) {
        InsertThreadStart(db, entry, message, exper, icq);
      } else {
        InsertReply(db, entry, message, exper, icq);
      }
    });
  } catch (...) {
    failure = std::current_exception();
  }
  // The cookie is set once the poster's entries were counted, as when each
  // step stood alone; a failure after that still leaves it set.
  if (experience_raised) SetCookie(response, entry, settings);
  if (failure) std::rethrow_exception(failure);
  if (entry.in_board_window) response.Redirect(kBoardFirstPage);
  response.Write(kClosePageEnd);
}

}  // namespace vorel::store
