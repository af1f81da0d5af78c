// The newest entries as the operator looks through them: each with where it
// came from and when (while its origin is kept) and whether it is hidden,
// newest first, optionally only those of one client address, one name,
// with some words, or saved since a moment. Runs on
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
  // Only those whose TOPIC or MESSAGE (as stored) holds this text, compared
  // as the engine's LIKE compares (the embedded one ignores ASCII case).
  std::optional<std::string> words = std::nullopt;
  std::optional<std::int64_t> since = std::nullopt;   // only saved then or later (origin kept)
  std::optional<std::int64_t> before = std::nullopt;  // only of lower IDs (the next page)
};

struct PostSummary {
  std::int64_t id = 0;
  std::string added;    // ADDDATE
  std::string name;     // NAME
  std::string mail;     // MAIL
  std::string address;  // empty when no longer kept (or never)
  std::optional<std::int64_t> posted;  // seconds since 1970 UTC, while kept
  std::string topic;    // TOPIC
  std::string message;  // MESSAGE as stored
  bool hidden = false;
};

std::vector<PostSummary> RecentPosts(db::Connection& db, const PostFilter& filter);

// The entries of `ids` that are there, in the order given.
std::vector<PostSummary> PostsWithIds(db::Connection& db, const std::vector<std::int64_t>& ids);

// How many entries come before entry `id` in the board's order (ORDER1,
// NULLS first, then ID); nullopt when there is no such entry.
std::optional<std::int64_t> PlaceOnBoard(db::Connection& db, std::int64_t id);

// The start of a stored message as plain text on one line: the markup a
// save makes ("<br>", "&lt;", "&gt;") undone, each run of blanks and line
// breaks made one space, cut after `characters` characters (code points)
// with "…" when there was more.
std::string MessageExcerpt(std::string_view stored_message, std::size_t characters);

}  // namespace vorel::store
