/*
 * Lists entries for the operator, finds an entry's place on the board and shortens stored
 * messages. Both listings go through ReadPosts, so their statements must give the same columns in
 * the same order. PlaceOnBoard does its reads in one transaction, while MessageExcerpt works on
 * its text alone and needs no database.
 */
#include "store/recent_posts.h"

#include "db/recordset.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"
#include "store/table_version.h"
#include "store/thread_entries.h"

namespace vorel::store {
namespace {

Value OrNull(const std::optional<std::string>& text) { return text ? Value(*text) : Value::Null(); }

Value OrNull(const std::optional<std::int64_t>& number) {
  return number ? Value(*number) : Value::Null();
}

// "50%" -> "%50\%%": the words anywhere, LIKE's own characters as themselves.
std::optional<std::string> LikePattern(const std::optional<std::string>& words) {
  if (!words) return std::nullopt;
  // Empty words give "%%", which matches any text but NULL; words not given stay nullopt and are
  // bound as NULL.
  std::string pattern = "%";
  for (const char c : *words) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every row of `rs` (of kSelectRecentPosts' columns) appended to `posts`.
void ReadPosts(db::Recordset& rs, std::vector<PostSummary>& posts) {
  // Appends without clearing, which lets PostsWithIds gather several recordsets in one list.
  for (; !rs.Eof(); rs.MoveNext()) {
    PostSummary post;
    post.id = rs.Fields(0).value().ToInteger().value_or(0);
    post.added = rs.Fields(1).value().ToText();
    post.name = rs.Fields(2).value().ToText();
    post.mail = rs.Fields(3).value().ToText();
    post.address = rs.Fields(4).value().ToText();
    post.topic = rs.Fields(5).value().ToText();
    post.message = rs.Fields(6).value().ToText();
    post.hidden = rs.Fields(7).value().ToInteger().value_or(0) != 0;
    // Stays nullopt when NULL, unlike the numbers above, so an unknown time is not taken for 1970.
    post.posted = rs.Fields(8).value().ToInteger();
    posts.push_back(std::move(post));
  }
}

}  // namespace

std::vector<PostSummary> RecentPosts(db::Connection& db, const PostFilter& filter) {
  db::Recordset rs;
  const std::optional<std::string> words = LikePattern(filter.words);
  // Values go by position, 12 in all: address, name, since and before twice each, the words three
  // times, then the limit.
  OpenForReading(rs, kSelectRecentPosts, db,
                 {OrNull(filter.address), OrNull(filter.address), OrNull(filter.name),
                  OrNull(filter.name), OrNull(words), OrNull(words), OrNull(words),
                  OrNull(filter.since), OrNull(filter.since), OrNull(filter.before),
                  OrNull(filter.before), Value(filter.last)});
  std::vector<PostSummary> posts;
  ReadPosts(rs, posts);
  return posts;
}

std::vector<PostSummary> PostsWithIds(db::Connection& db, const std::vector<std::int64_t>& ids) {
  std::vector<PostSummary> posts;
  // One query for each ID keeps the caller's order; an ID not there adds nothing, and one given
  // twice is listed twice.
  for (const std::int64_t id : ids) {
    db::Recordset rs;
    OpenForReading(rs, kSelectPostById, db, {Value(id)});
    ReadPosts(rs, posts);
  }
  return posts;
}

std::optional<std::int64_t> PlaceOnBoard(db::Connection& db, std::int64_t id) {
  // One snapshot: the version read names the rows the listing's anchors count.
  db.BeginReadTrans();
  try {
    const std::optional<TableVersion> version = ReadTableVersion(db);
    std::optional<std::int64_t> place;
    // The entry's own row is needed for its place; when no row has this ID, `place` stays nullopt.
    for (const MessageRow& row : ReadThreadOf(db, id)) {
      if (row.id.ToInteger() == id) place = EntriesBefore(db, version, row);
    }
    db.CommitTrans();
    return place;
  } catch (...) {
    // Ends the transaction before the error goes on, so the caller's connection is not left inside
    // it.
    db.RollbackTrans();
    throw;
  }
}

std::string MessageExcerpt(std::string_view stored_message, std::size_t characters) {
  // The markup is undone first, so that the cut below counts "&lt;" as one character and cannot
  // split it.
  std::string plain;
  for (std::size_t i = 0; i < stored_message.size();) {
    const std::string_view rest = stored_message.substr(i);
    if (rest.starts_with("<br>")) {
      // A space, not nothing, so the words on both sides stay apart; the second pass merges it
      // with a line break after it.
      plain += ' ';
      i += 4;
    } else if (rest.starts_with("&lt;")) {
      plain += '<';
      i += 4;
    } else if (rest.starts_with("&gt;")) {
      plain += '>';
      i += 4;
    } else {
      plain += IsBlank(rest.front()) ? ' ' : rest.front();
      ++i;
    }
  }
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    // UTF-8 continuation bytes are 10xxxxxx, so the three bytes of "第" add 1 to the count.
    const bool starts_character = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Tested before the character is added: "hello" cut at 5 ends the loop whole, while "hello!"
    // reaches the "!" with the count at 5 and becomes "hello…".
    if (starts_character && count == characters) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return out + "…";
    }
    count += starts_character;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace vorel::store
