// The words of a search as a visitor types them: every word is required;
// "..." makes a phrase of what it holds, blanks and all; `name:` and `line:`
// before a word ask for it in NAME or LINE instead of the topic or the
// message. The query is folded first (base/search_folding.h), so its words
// compare with folded text. Pure function; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorel {

inline constexpr std::size_t kSearchQueryMaxCharacters = 200;
inline constexpr std::size_t kSearchQueryMaxWords = 10;

enum class SearchField {
  kText,  // the topic or the message
  kName,  // NAME
  kLine,  // LINE
};

struct SearchWord {
  SearchField field = SearchField::kText;
  std::string folded;  // never empty
  bool operator==(const SearchWord&) const = default;
};

// No words at all (an empty query, or blanks alone) is a query too: it
// finds nothing and the page shows only its box.
struct SearchQuery {
  std::vector<SearchWord> words;
};

enum class SearchQueryFault {
  kTooLong,        // more than kSearchQueryMaxCharacters characters
  kTooManyWords,   // more than kSearchQueryMaxWords words
  kUnclosedQuote,  // a '"' without its closing one
};

// Words are parted by ASCII blanks (and U+3000, which folds to a space); a
// '"' anywhere opens a phrase that runs to the next '"', and the word goes
// on after it until a blank. A word that holds nothing (`""`, a lone
// `name:`) is left out.
std::variant<SearchQuery, SearchQueryFault> ParseSearchQuery(std::string_view typed);

}  // namespace vorel
