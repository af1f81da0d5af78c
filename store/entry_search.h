// Finding entries by the words of a query (base/search_query.h): an entry
// is found when every word is in it (a text word in its folded topic or its
// folded searchable message, a name: word in its NAME, a line: word in its
// LINE); hidden entries are never found; hits come newest (highest ID) first.
#pragma once

#include <cstdint>
#include <vector>

#include "base/search_query.h"
#include "db/connection.h"
#include "store/message_row.h"

namespace vorel::store {

// At most this many hits are counted; beyond it the page says "more than".
inline constexpr std::int64_t kHitsCountedAtMost = 1000;

struct SearchResult {
  std::vector<MessageRow> rows;  // at most `limit` hits after the first `skip`, highest ID first
  std::int64_t count = 0;        // the hits in all, at most kHitsCountedAtMost
  bool more = false;             // there are more than kHitsCountedAtMost hits
};

// Runs on the caller's board connection and thread. A query of no words finds nothing.
// Throws SearchNotReady (store/store_errors.h) while the board's index is being prepared;
// DatabaseError.
SearchResult SearchEntries(db::Connection& board, const SearchQuery& query, std::int64_t skip,
                           std::int64_t limit);

}  // namespace vorel::store
