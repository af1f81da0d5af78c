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
#include "store/statements.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

// A board whose build has no more entries left than this is built by the
// search itself.
constexpr std::int64_t kBuiltBySearchAtMost = 2000;
constexpr std::int64_t kCandidatesARead = 256;

std::int64_t IdOf(const Value& value) { return value.ToInteger().value_or(0); }

void MakeReady(db::Connection& board) {
  if (CatchUpSearchIndex(board)) return;
  if (!SearchBuildLeftAtMost(board, kBuiltBySearchAtMost)) throw SearchNotReady();
  while (!BuildSearchIndexStep(board, kBuiltBySearchAtMost).ready) {
  }
  if (!CatchUpSearchIndex(board)) throw SearchNotReady();
}

// The hits counted as candidates are checked, newest first.
class HitCollector {
 public:
  HitCollector(const SearchQuery& query, std::int64_t skip, std::int64_t limit)
      : query_(query), skip_(skip), limit_(limit) {}

  bool done() const {
    return hits_ > kHitsCountedAtMost && hits_ >= skip_ + limit_;
  }

  // Checks candidates (newest first) by the rule on their rows.
  void Check(db::Connection& board, const std::vector<std::int64_t>& candidates) {
    for (std::size_t at = 0; at < candidates.size() && !done(); at += kShownAmongCandidates) {
      std::vector<Value> ids;
      for (std::size_t i = at; i < at + kShownAmongCandidates; ++i) {
        ids.push_back(i < candidates.size() ? Value(candidates[i]) : Value::Null());
      }
      db::Recordset rs;
      OpenForReading(rs, kSelectShownAmong, board, std::move(ids));
      for (; !rs.Eof() && !done(); rs.MoveNext()) {
        MessageRow row = ReadMessageRow(rs);
        if (!EntryMatches(query_, SearchableTextOf(row.topic, row.message, row.name, row.line))) {
          continue;
        }
        ++hits_;
        if (hits_ > skip_ && hits_ <= skip_ + limit_) result_.rows.push_back(std::move(row));
      }
    }
  }

  SearchResult Result() {
    result_.count = std::min(hits_, kHitsCountedAtMost);
    result_.more = hits_ > kHitsCountedAtMost;
    return std::move(result_);
  }

 private:
  const SearchQuery& query_;
  std::int64_t skip_;
  std::int64_t limit_;
  std::int64_t hits_ = 0;
  SearchResult result_;
};

std::vector<std::int64_t> ReadIds(db::Connection& board, std::string_view statement,
                                  std::vector<Value> params) {
  std::vector<std::int64_t> ids;
  db::Recordset rs;
  OpenForReading(rs, statement, board, std::move(params));
  for (; !rs.Eof(); rs.MoveNext()) ids.push_back(IdOf(rs.Fields(0).value()));
  return ids;
}

// The embedded engine: FTS5 gives the candidates newest first, a few
// hundred a read.
void CollectByMatch(db::Connection& board, const std::vector<std::string>& grams,
                    HitCollector& hits) {
  const std::string expression = EncodeQueryGrams(board.dialect(), 0, grams);
  const SearchStatements& statements = SearchStatementsFor(board.dialect());
  std::int64_t below = std::numeric_limits<std::int64_t>::max();
  while (!hits.done()) {
    const std::vector<std::int64_t> candidates = ReadIds(
        board, statements.select_candidates,
        {Value(expression), Value(below), Value(kCandidatesARead)});
    if (candidates.empty()) return;
    hits.Check(board, candidates);
    below = candidates.back();
  }
}

// The server: one window of IDs after another, the newest first, each
// window found from the newest indexed entry below the last.
void CollectByWindows(db::Connection& board, const std::vector<std::string>& grams,
                      HitCollector& hits) {
  const SearchStatements& statements = SearchStatementsFor(board.dialect());
  std::int64_t below = std::numeric_limits<std::int64_t>::max();
  while (!hits.done()) {
    db::Recordset rs;
    OpenForReading(rs, kSelectNewestIndexedBelow, board, {Value(below)});
    if (rs.Eof() || rs.Fields(0).value().is_null()) return;
    const std::int64_t window = SearchWindowOf(IdOf(rs.Fields(0).value()));
    rs.Close();
    const std::int64_t from = window * (std::int64_t{1} << kSearchWindowShift);
    hits.Check(board, ReadIds(board, statements.select_candidates,
                              {Value(EncodeQueryGrams(board.dialect(), window, grams)),
                               Value(from), Value(below)}));
    below = from;
  }
}

}  // namespace

SearchResult SearchEntries(db::Connection& board, const SearchQuery& query, std::int64_t skip,
                           std::int64_t limit) {
  if (query.words.empty()) return {};
  MakeReady(board);
  HitCollector hits(query, std::max<std::int64_t>(skip, 0), std::max<std::int64_t>(limit, 0));
  const std::vector<std::string> grams = QueryGrams(query);
  if (SearchStatementsFor(board.dialect()).by_windows) {
    CollectByWindows(board, grams, hits);
  } else {
    CollectByMatch(board, grams, hits);
  }
  return hits.Result();
}

}  // namespace vorel::store
