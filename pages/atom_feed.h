// The board's Atom 1.0 feed ("/feed.atom"): the newest entries, each with
// its topic as title, its poster as author, its message markup as HTML
// content and its ADDDATE as the time it was updated (when the entry has
// no date the board reads, the feed's own: that of its newest entry with
// one). Every id is a URN of the board's database stamp and the entry's ID,
// so it stays the same however the board is reached; each entry links to its
// place on its thread's page, and the feed to the board's search. Pure
// function of its input; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/message_row.h"

namespace vorel::pages {

// The feed's title and its author where an entry names none.
inline constexpr std::string_view kFeedTitle = "ZENTAK 留言版";

struct FeedInput {
  std::int64_t board_stamp = 0;            // the table version's stamp
  std::vector<store::MessageRow> entries;  // newest first
  bool links_search = true;                // the feed names the board's search
};

// "urn:uuid:..." for an entry ID of the board (ID 0: the feed itself): a
// version 8 UUID holding 60 bits of the stamp and 62 of the ID.
std::string FeedEntryUrn(std::int64_t board_stamp, std::int64_t id);

// The whole document, UTF-8.
std::string AtomFeed(const FeedInput& input);

}  // namespace vorel::pages
