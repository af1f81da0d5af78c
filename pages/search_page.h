// The search page, "sortsearch.asp?q=WORDS[&nextrecord=N]", in the board's
// look: the board's head, the search box, then the number of hits, the
// hits of the page (thirty, newest first) each as a card with its name,
// date, category, topic and message, the words marked, and a link to its
// place on its thread's page, and the links to the pages before and after.
// The cursor counts hits as the board's counts entries (pages/paging.h).
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/search_query.h"
#include "store/message_row.h"

namespace vorel::pages {

// What the page writes first, before it knows whether the query is good:
// the head (with the link for browsers) and the box holding `typed`.
std::string SearchPageHead(std::string_view typed);

struct SearchPageInput {
  std::string typed;  // the query as typed
  SearchQuery query;  // its words; none: the page shows only its box
  std::vector<store::MessageRow> hits;
  std::int64_t count = 0;  // at most store::kHitsCountedAtMost
  bool more = false;       // more hits than counted
  std::int64_t nextrecord = 30;
};

// Everything after the head: for a query of no words the footer alone.
std::string SearchPageBody(const SearchPageInput& input);

// "1,000": a whole number with its thousands parted by commas.
std::string WithThousands(std::int64_t number);

}  // namespace vorel::pages
