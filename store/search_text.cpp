#include "store/search_text.h"

#include <algorithm>
#include <string_view>

#include "base/character_references.h"
#include "base/search_folding.h"
#include "base/utf8.h"

namespace vorel::store {
namespace {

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

// Where each character of well-formed UTF-8 `text` begins, and its end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    char32_t c = 0;
    i += std::max<std::size_t>(1, DecodeUtf8(text.substr(i), c));
  }
  starts.push_back(text.size());
  return starts;
}

// A word's grams: the word itself when it is one character, else its
// adjacent pairs.
void AddWordGrams(std::string_view word, std::vector<std::string>& grams) {
  const std::vector<std::size_t> starts = CharacterStarts(word);
  if (starts.size() <= 2) {
    grams.emplace_back(word);
    return;
  }
  for (std::size_t i = 0; i + 2 < starts.size(); ++i) {
    grams.emplace_back(word.substr(starts[i], starts[i + 2] - starts[i]));
  }
}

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
  return {FoldForSearch(topic.ToText()),
          FoldForSearch(DecodeCharacterReferences(WithLineBreaks(message.ToText()))),
          FoldForSearch(name.ToText()), FoldForSearch(line.ToText())};
}

bool EntryMatches(const SearchQuery& query, const SearchableText& text) {
  if (query.words.empty()) return false;
  return std::all_of(query.words.begin(), query.words.end(), [&](const SearchWord& word) {
    switch (word.field) {
      case SearchField::kName: return Holds(text.name, word.folded);
      case SearchField::kLine: return Holds(text.line, word.folded);
      case SearchField::kText: break;
    }
    return Holds(text.topic, word.folded) || Holds(text.message, word.folded);
  });
}

std::vector<std::string> EntryGrams(const SearchableText& text) {
  std::vector<std::string> grams;
  for (const std::string* part : {&text.topic, &text.message, &text.name, &text.line}) {
    const std::vector<std::size_t> starts = CharacterStarts(*part);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      grams.emplace_back(part->substr(starts[i], starts[i + 1] - starts[i]));
      if (i + 2 < starts.size()) {
        grams.emplace_back(part->substr(starts[i], starts[i + 2] - starts[i]));
      }
    }
  }
  KeepEachOnce(grams);
  return grams;
}

std::vector<std::string> QueryGrams(const SearchQuery& query) {
  std::vector<std::string> grams;
  for (const SearchWord& word : query.words) AddWordGrams(word.folded, grams);
  KeepEachOnce(grams);
  return grams;
}

}  // namespace vorel::store
