/*
 * Splits a typed query into words in one pass over its folded text. Length is checked first, then
 * each word is gathered, given its field and checked against the word limit; the first fault met
 * ends the parse.
 */
#include "base/search_query.h"

#include "base/search_folding.h"

namespace vorel {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Takes off one prefix at most: "name:line:x" asks for "line:x" in the name. Small letters are
// enough here because the text is already folded.
SearchWord WordOf(std::string text) {
  for (const auto& [prefix, field] : {std::pair{std::string_view("name:"), SearchField::kName},
                                      std::pair{std::string_view("line:"), SearchField::kLine}}) {
    if (text.starts_with(prefix)) return {field, text.substr(prefix.size())};
  }
  return {SearchField::kText, std::move(text)};
}

}  // namespace

std::variant<SearchQuery, SearchQueryFault> ParseSearchQuery(std::string_view typed) {
  if (SearchCharacterCount(typed) > kSearchQueryMaxCharacters) return SearchQueryFault::kTooLong;
  const std::string folded = FoldForSearch(typed);
  SearchQuery query;
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && IsBlank(folded[i])) ++i;
    if (i == folded.size()) break;
    // A prefix is only a prefix outside quotes: `"name:x"` is the text "name:x".
    std::string raw;
    bool quoted_prefix_region = false;
    while (i < folded.size() && !IsBlank(folded[i])) {
      if (folded[i] == '"') {
        // The search runs past blanks, which is how a phrase keeps them.
        const std::size_t close = folded.find('"', i + 1);
        if (close == std::string::npos) return SearchQueryFault::kUnclosedQuote;
        // True when a quote opens before the word has any text. In name:"Big Bird" the word
        // already holds "name:", so the prefix still counts.
        if (raw.empty()) quoted_prefix_region = true;
        raw.append(folded, i + 1, close - i - 1);
        i = close + 1;
      } else {
        raw += folded[i++];
      }
    }
    SearchWord word = quoted_prefix_region ? SearchWord{SearchField::kText, std::move(raw)}
                                           : WordOf(std::move(raw));
    // Empty words are dropped before the limit is tested, so they don't use up any of the ten
    // places.
    if (word.folded.empty()) continue;
    if (query.words.size() == kSearchQueryMaxWords) return SearchQueryFault::kTooManyWords;
    query.words.push_back(std::move(word));
  }
  return query;
}

}  // namespace vorel
