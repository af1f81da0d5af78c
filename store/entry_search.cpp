#include "store/entry_search.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/character_references.h"
#include "base/search_folding.h"
#include "db/recordset.h"
#include "store/message_row_reading.h"
#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {
namespace {

// The stored markup as it is searched: each "<br>" a line feed, then its
// character references decoded, then folded.
std::string SearchableMessage(const Value& message) {
  const std::string markup = message.ToText();
  std::string text;
  text.reserve(markup.size());
  constexpr std::string_view kBreak = "<br>";
  for (std::size_t at = 0; at < markup.size();) {
    if (std::string_view(markup).substr(at, kBreak.size()) == kBreak) {
      text += '\n';
      at += kBreak.size();
    } else {
      text += markup[at++];
    }
  }
  return FoldForSearch(DecodeCharacterReferences(text));
}

bool Holds(const std::string& folded, const SearchWord& word) {
  return folded.find(word.folded) != std::string::npos;
}

bool Found(const MessageRow& row, const SearchQuery& query) {
  const std::string topic = FoldForSearch(row.topic.ToText());
  const std::string message = SearchableMessage(row.message);
  const std::string name = FoldForSearch(row.name.ToText());
  const std::string line = FoldForSearch(row.line.ToText());
  for (const SearchWord& word : query.words) {
    const bool found = word.field == SearchField::kName   ? Holds(name, word)
                       : word.field == SearchField::kLine ? Holds(line, word)
                                                          : Holds(topic, word) || Holds(message, word);
    if (!found) return false;
  }
  return true;
}

}  // namespace

// A scan of every entry shown, newest first, until the hits are counted as
// far as they are and the page's rows are read.
SearchResult SearchEntries(db::Connection& board, const SearchQuery& query, std::int64_t skip,
                           std::int64_t limit) {
  SearchResult result;
  if (query.words.empty()) return result;
  db::Recordset rs;
  OpenForReading(rs, kSelectShownEntriesNewestFirst, board);
  std::int64_t hits = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    MessageRow row = ReadMessageRow(rs);
    if (!Found(row, query)) continue;
    ++hits;
    if (hits > skip && hits <= skip + limit) result.rows.push_back(std::move(row));
    if (hits > kHitsCountedAtMost && hits >= skip + limit) break;
  }
  result.count = std::min(hits, kHitsCountedAtMost);
  result.more = hits > kHitsCountedAtMost;
  return result;
}

}  // namespace vorel::store
