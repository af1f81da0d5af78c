// Finding entries by the words of a query (base/search_query.h) as the
// rule of store/search_text.h says, through the board's search index
// (store/search_index.h), which is first brought up to date with every
// committed change, so the hits are exactly those of a scan of the table.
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
