#include "store/entry_search.h"

#include <algorithm>
#include <limits>
#include <string>

#include "db/recordset.h"
#include "store/message_row_reading.h"
#include "store/search_grams.h"
#include "store/search_index.h"
#include "store/search_statements.h"
#include "store/search_text.h"
#include "store/statement_runs.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

// A board whose build has no more entries left than this is built by the
// search itself.
constexpr std::int64_t kBuiltBySearchAtMost = 2000;
constexpr std::int64_t kCandidatesARead = 256;
// The server reads this many of the newest small windows before large ones.
constexpr int kSmallWindowsFirst = 4;

std::int64_t IdOf(const Value& value) { return value.ToInteger().value_or(0); }

void MakeReady(db::Connection& board) {
  if (CatchUpSearchIndex(board)) return;
  if (!SearchBuildLeftAtMost(board, kBuiltBySearchAtMost)) throw SearchNotReady();
  while (!BuildSearchIndexStep(board, kBuiltBySearchAtMost).ready) {
  }
  if (!CatchUpSearchIndex(board)) throw SearchNotReady();
}

// The hits among candidates read newest first, counted, and the IDs of
// the page's.
class HitCollector {
 public:
  HitCollector(const SearchQuery& query, std::int64_t skip, std::int64_t limit)
      : query_(query), skip_(skip), limit_(limit) {}

  bool done() const { return hits_ > kHitsCountedAtMost && hits_ >= skip_ + limit_; }

  // Checks the candidates of a statement of select_candidates by the rule;
  // the number of rows read.
  std::int64_t Check(db::Connection& board, std::string_view statement, std::vector<Value> params,
                     std::int64_t& last_id) {
    std::int64_t rows = 0;
    db::Recordset rs;
    OpenForReading(rs, statement, board, std::move(params));
    for (; !rs.Eof() && !done(); rs.MoveNext()) {
      ++rows;
      last_id = IdOf(rs.Fields(0).value());
      if (!EntryMatches(query_, SearchableTextOf(rs.Fields(2).value(), rs.Fields(3).value(),
                                                 rs.Fields(1).value(), rs.Fields(4).value()))) {
        continue;
      }
      ++hits_;
      if (hits_ > skip_ && hits_ <= skip_ + limit_) page_.push_back(last_id);
    }
    return rows;
  }

  SearchResult Result(db::Connection& board) {
    SearchResult result;
    for (std::size_t at = 0; at < page_.size(); at += kEntriesAmongIds) {
      std::vector<Value> ids;
      for (std::size_t i = at; i < at + kEntriesAmongIds; ++i) {
        ids.push_back(i < page_.size() ? Value(page_[i]) : Value::Null());
      }
      db::Recordset rs;
      OpenForReading(rs, kSelectEntriesAmong, board, std::move(ids));
      for (; !rs.Eof(); rs.MoveNext()) result.rows.push_back(ReadMessageRow(rs));
    }
    result.count = std::min(hits_, kHitsCountedAtMost);
    result.more = hits_ > kHitsCountedAtMost;
    return result;
  }

 private:
  const SearchQuery& query_;
  std::int64_t skip_;
  std::int64_t limit_;
  std::int64_t hits_ = 0;
  std::vector<std::int64_t> page_;
};

// The embedded engine: FTS5 gives the candidates newest first, a few
// hundred a read.
void CollectByMatch(db::Connection& board, const SearchQuery& query, HitCollector& hits) {
  const std::string expression = EncodeMatch(query);
  const std::string_view statement = SearchStatementsFor(board.dialect()).select_candidates;
  std::int64_t below = std::numeric_limits<std::int64_t>::max();
  while (!hits.done()) {
    if (hits.Check(board, statement, {Value(expression), Value(below), Value(kCandidatesARead)},
                   below) < kCandidatesARead) {
      return;
    }
  }
}

// The server: the newest small windows of IDs, then large ones, each from
// the newest indexed entry below the last window read.
void CollectByWindows(db::Connection& board, const SearchQuery& query, HitCollector& hits) {
  const std::string_view statement = SearchStatementsFor(board.dialect()).select_candidates;
  std::int64_t below = std::numeric_limits<std::int64_t>::max();
  for (int windows = 0; !hits.done(); ++windows) {
    const Value newest = [&] {
      db::Recordset rs;
      OpenForReading(rs, kSelectNewestIndexedBelow, board, {Value(below)});
      return rs.Eof() ? Value::Null() : rs.Fields(0).value();
    }();
    if (newest.is_null()) return;
    const int shift = windows < kSmallWindowsFirst ? kSmallWindowShift : kLargeWindowShift;
    const std::int64_t window = IdOf(newest) >> shift;
    const std::int64_t from = window * (std::int64_t{1} << shift);
    std::int64_t last = 0;
    hits.Check(board, statement,
               {Value(EncodeWindowGrams(query, shift, window)), Value(from), Value(below)}, last);
    below = from;
  }
}

}  // namespace

SearchResult SearchEntries(db::Connection& board, const SearchQuery& query, std::int64_t skip,
                           std::int64_t limit) {
  if (query.words.empty()) return {};
  MakeReady(board);
  HitCollector hits(query, std::max<std::int64_t>(skip, 0), std::max<std::int64_t>(limit, 0));
  if (SearchStatementsFor(board.dialect()).by_windows) {
    CollectByWindows(board, query, hits);
  } else {
    CollectByMatch(board, query, hits);
  }
  return hits.Result(board);
}

}  // namespace vorel::store
