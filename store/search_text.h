// What an entry is searched by, and the grams its index holds. A text word
// of a query is found when it is a substring of the folded TOPIC or of the
// folded searchable MESSAGE (the markup with each "<br>" made a line break,
// then its character references decoded), never across the two; a name:
// word in the folded NAME, a line: word in the folded LINE; null is empty
// text. Every word must be found. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/search_query.h"
#include "base/value.h"

namespace vorel::store {

// An entry's four searched columns, folded (base/search_folding.h).
struct SearchableText {
  std::string topic;
  std::string message;
  std::string name;
  std::string line;
};

SearchableText SearchableTextOf(const Value& topic, const Value& message, const Value& name,
                                const Value& line);

// Whether every word of `query` is found in `text`; a query of no words
// finds nothing.
bool EntryMatches(const SearchQuery& query, const SearchableText& text);

// The characters of a folded (well-formed UTF-8) text, in order.
std::vector<std::string_view> CharactersOf(std::string_view text);

// The index's grams of an entry: every run of 1 to `longest` adjacent
// characters of each of the four texts, each once, as UTF-8; a gram of
// NAME begins with the byte 0x01, of LINE with 0x02, so a plain word's
// candidates are not every entry of a category that holds it.
std::vector<std::string> EntryGrams(const SearchableText& text, std::size_t longest);

// The grams an entry must hold for `query` to be found in it: a word of at
// most `longest` characters itself, a longer word each of its runs of
// `longest` characters, marked for its field as EntryGrams; each once. Every entry the query finds
// holds them all (EntryMatches decides).
std::vector<std::string> QueryGrams(const SearchQuery& query, std::size_t longest);

}  // namespace vorel::store
