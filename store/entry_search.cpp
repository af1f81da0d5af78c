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
  std::string topic, message, name, line;
  bool texts_folded = false;
  for (const SearchWord& word : query.words) {
    switch (word.field) {
      case SearchField::kText:
        if (!texts_folded) {
          topic = FoldForSearch(row.topic.ToText());
          message = SearchableMessage(row.message);
          texts_folded = true;
        }
        if (!Holds(topic, word) && !Holds(message, word)) return false;
        break;
      case SearchField::kName:
        if (name.empty()) name = FoldForSearch(row.name.ToText());
        if (!Holds(name, word)) return false;
        break;
      case SearchField::kLine:
        if (line.empty()) line = FoldForSearch(row.line.ToText());
        if (!Holds(line, word)) return false;
        break;
    }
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
