/*
 * Folds an entry's columns into searchable text, tests query words against it, and cuts entries
 * and queries into grams for an index. Both gram functions share CharactersOf, Run and FieldMark,
 * so the grams of a non-empty word that an entry holds are byte for byte among the entry's own, as
 * long as the entry was cut with no smaller `longest`. Grams only narrow the candidates, and
 * EntryMatches has the last word.
 */
#include "store/search_text.h"

#include <algorithm>
#include <string_view>

#include "base/character_references.h"
#include "base/search_folding.h"
#include "base/utf8.h"

namespace vorel::store {
namespace {

// Only the exact lowercase "<br>" is replaced. When the markup ends in one, `at` equals its size
// and the last append adds nothing.
std::string WithLineBreaks(std::string markup) {
  static constexpr std::string_view kBreak = "<br>";
  std::string out;
  out.reserve(markup.size());
  for (std::size_t at = 0;;) {
    const std::size_t found = markup.find(kBreak, at);
    if (found == std::string::npos) {
      out.append(markup, at);
      return out;
    }
    out.append(markup, at, found - at);
    out += '\n';
    at = found + kBreak.size();
  }
}

// What a gram of each field begins with (a TOPIC or MESSAGE gram with
// nothing).
std::string_view FieldMark(SearchField field) {
  switch (field) {
    case SearchField::kName:
      return "\x01";
    case SearchField::kLine:
      return "\x02";
    case SearchField::kText:
      break;
  }
  return {};
}

std::string Run(std::string_view mark, const std::vector<std::string_view>& characters,
                std::size_t from, std::size_t length) {
  std::string run(mark);
  for (std::size_t i = from; i < from + length; ++i) run += characters[i];
  return run;
}

// Sorting comes first because std::unique drops only neighbouring duplicates.
void KeepEachOnce(std::vector<std::string>& grams) {
  std::sort(grams.begin(), grams.end());
  grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
}

bool Holds(const std::string& text, const std::string& word) {
  return text.find(word) != std::string::npos;
}

}  // namespace

SearchableText SearchableTextOf(const Value& topic, const Value& message, const Value& name,
                                const Value& line) {
  // Breaks are replaced before references are decoded, so a typed "&lt;br&gt;" stays the
  // searchable text "<br>". Folding comes last so that decoded letters are folded too.
  return {FoldForSearch(topic.ToText()),
          FoldForSearch(DecodeCharacterReferences(WithLineBreaks(message.ToText()))),
          FoldForSearch(name.ToText()), FoldForSearch(line.ToText())};
}

bool EntryMatches(const SearchQuery& query, const SearchableText& text) {
  // std::all_of is true for an empty range, so without this line a query of no words would match
  // every entry.
  if (query.words.empty()) return false;
  return std::all_of(query.words.begin(), query.words.end(), [&](const SearchWord& word) {
    switch (word.field) {
      case SearchField::kName:
        return Holds(text.name, word.folded);
      case SearchField::kLine:
        return Holds(text.line, word.folded);
      case SearchField::kText:
        break;
    }
    return Holds(text.topic, word.folded) || Holds(text.message, word.folded);
  });
}

// The views point into `text`, whose storage must outlive them.
std::vector<std::string_view> CharactersOf(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    // At least one byte is taken each time, so the loop advances even where nothing decodes.
    const std::size_t length = std::max<std::size_t>(1, DecodeUtf8(text.substr(i), c));
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

std::vector<std::string> EntryGrams(const SearchableText& text, std::size_t longest) {
  std::vector<std::string> grams;
  const std::pair<const std::string*, SearchField> parts[] = {{&text.topic, SearchField::kText},
                                                              {&text.message, SearchField::kText},
                                                              {&text.name, SearchField::kName},
                                                              {&text.line, SearchField::kLine}};
  for (const auto& [part, field] : parts) {
    const std::vector<std::string_view> characters = CharactersOf(*part);
    for (std::size_t i = 0; i < characters.size(); ++i) {
      // With `longest` 2, "abc" gives a, ab, b, bc and c.
      for (std::size_t n = 1; n <= longest && i + n <= characters.size(); ++n) {
        grams.push_back(Run(FieldMark(field), characters, i, n));
      }
    }
  }
  KeepEachOnce(grams);
  return grams;
}

std::vector<std::string> QueryGrams(const SearchQuery& query, std::size_t longest) {
  std::vector<std::string> grams;
  for (const SearchWord& word : query.words) {
    const std::vector<std::string_view> characters = CharactersOf(word.folded);
    // With `longest` 2, "abab" gives ab, ba and ab again. An entry "aba" holds both grams but not
    // the word, which is why candidates still need EntryMatches.
    const std::size_t n = std::min(longest, characters.size());
    for (std::size_t i = 0; i + n <= characters.size(); ++i) {
      grams.push_back(Run(FieldMark(word.field), characters, i, n));
    }
  }
  KeepEachOnce(grams);
  return grams;
}

}  // namespace vorel::store
