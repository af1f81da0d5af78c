// The newest entries as the operator looks through them: each with where it
// came from (while its origin is kept) and whether it is hidden, newest
// first, optionally only those of one client address or one name. Runs on
// the caller's connection and thread; throws DatabaseError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace vorel::store {

struct PostFilter {
  std::int64_t last = 50;                             // at most this many
  std::optional<std::string> address = std::nullopt;  // only from this client address
  std::optional<std::string> name = std::nullopt;     // only with this NAME, compared exactly
};

struct PostSummary {
  std::int64_t id = 0;
  std::string added;    // ADDDATE
  std::string name;     // NAME
  std::string mail;     // MAIL
  std::string address;  // empty when no longer kept (or never)
  std::string topic;    // TOPIC
  std::string message;  // MESSAGE as stored
  bool hidden = false;
};

std::vector<PostSummary> RecentPosts(db::Connection& db, const PostFilter& filter);

// The entries of `ids` that are there, in the order given.
std::vector<PostSummary> PostsWithIds(db::Connection& db, const std::vector<std::int64_t>& ids);

// The start of a stored message as plain text on one line: the markup a
// save makes ("<br>", "&lt;", "&gt;") undone, each run of blanks and line
// breaks made one space, cut after `characters` characters (code points)
// with "…" when there was more.
std::string MessageExcerpt(std::string_view stored_message, std::size_t characters);

}  // namespace vorel::store
