#include "pages/search_marks.h"

#include <algorithm>
#include <cstddef>

#include "base/character_references.h"
#include "base/search_folding.h"
#include "base/utf8.h"
#include "pages/html_text.h"

namespace vorel::pages {
namespace {

// One piece of the written text and what it adds to the searched text: a
// character, a character reference, or a tag (never marked).
struct Unit {
  std::string written;  // as it goes to the page
  std::string folded;   // what the searched text holds for it
  bool markable = true;
};

// The length of the character at the start of `text` (a byte that begins
// none is one).
std::size_t CharacterLength(std::string_view text) {
  char32_t c = 0;
  const std::size_t length = DecodeUtf8(text, c);
  return length == 0 ? 1 : length;
}

// The length of the tag at the start of `text`, 0 when it begins none: "<",
// a letter, "/" or "!", and everything up to the next ">".
std::size_t TagLength(std::string_view text) {
  if (text.size() < 2 || text[0] != '<') return 0;
  const char next = text[1];
  const bool opens = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                     next == '/' || next == '!';
  if (!opens) return 0;
  const std::size_t end = text.find('>');
  return end == std::string_view::npos ? 0 : end + 1;
}

// The length of the character reference at the start of `text`, 0 when it
// begins none: the shortest start that decodes alone as the whole run up to
// the next "&" or "<" decodes with it.
std::size_t ReferenceLength(std::string_view text) {
  if (text.empty() || text[0] != '&') return 0;
  constexpr std::size_t kLongestReference = 40;
  std::string_view run = text.substr(0, std::min(text.size(), kLongestReference + 8));
  const std::size_t stop = run.find_first_of("&<", 1);
  if (stop != std::string_view::npos) run = run.substr(0, stop);
  const std::string whole = DecodeCharacterReferences(run);
  if (whole == run) return 0;
  for (std::size_t length = 2; length <= run.size(); ++length) {
    const std::string_view start = run.substr(0, length);
    const std::string decoded = DecodeCharacterReferences(start);
    if (decoded != start && decoded + std::string(run.substr(length)) == whole) return length;
  }
  return 0;
}

std::vector<Unit> MarkupUnits(std::string_view markup) {
  std::vector<Unit> units;
  for (std::size_t at = 0; at < markup.size();) {
    const std::string_view rest = markup.substr(at);
    std::size_t length = TagLength(rest);
    if (length != 0) {
      const std::string_view tag = rest.substr(0, length);
      units.push_back({std::string(tag), tag == "<br>" ? "\n" : FoldForSearch(tag), false});
    } else if ((length = ReferenceLength(rest)) != 0) {
      const std::string_view reference = rest.substr(0, length);
      units.push_back(
          {std::string(reference), FoldForSearch(DecodeCharacterReferences(reference)), true});
    } else {
      length = CharacterLength(rest);
      const std::string_view character = rest.substr(0, length);
      units.push_back({std::string(character), FoldForSearch(character), true});
    }
    at += length;
  }
  return units;
}

std::vector<Unit> PlainUnits(std::string_view plain) {
  std::vector<Unit> units;
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t length = CharacterLength(plain.substr(at));
    const std::string_view character = plain.substr(at, length);
    units.push_back({HtmlEscape(character), FoldForSearch(character), true});
    at += length;
  }
  return units;
}

// The units written, those a found word touches marked.
std::string Marked(const std::vector<Unit>& units, const std::vector<std::string>& folded_words) {
  std::string folded;
  std::vector<std::size_t> starts;  // of each unit in `folded`
  starts.reserve(units.size() + 1);
  for (const Unit& unit : units) {
    starts.push_back(folded.size());
    folded += unit.folded;
  }
  starts.push_back(folded.size());
  // Which bytes of the searched text a word covers.
  std::vector<bool> covered(folded.size(), false);
  for (const std::string& word : folded_words) {
    if (word.empty()) continue;
    for (std::size_t found = folded.find(word); found != std::string::npos;
         found = folded.find(word, found + 1)) {
      std::fill(covered.begin() + static_cast<std::ptrdiff_t>(found),
                covered.begin() + static_cast<std::ptrdiff_t>(found + word.size()), true);
    }
  }
  std::string out;
  bool open = false;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool mark =
        units[i].markable &&
        std::any_of(covered.begin() + static_cast<std::ptrdiff_t>(starts[i]),
                    covered.begin() + static_cast<std::ptrdiff_t>(starts[i + 1]),
                    [](bool b) { return b; });
    if (mark && !open) out += "<mark>";
    if (!mark && open) out += "</mark>";
    open = mark;
    out += units[i].written;
  }
  if (open) out += "</mark>";
  return out;
}

}  // namespace

std::string MarkedMarkup(std::string_view markup, const std::vector<std::string>& folded_words) {
  return Marked(MarkupUnits(markup), folded_words);
}

std::string MarkedText(std::string_view plain, const std::vector<std::string>& folded_words) {
  return Marked(PlainUnits(plain), folded_words);
}

}  // namespace vorel::pages
