// The words of a search marked in any stored markup and any plain text:
// the first line of the input is the word (folded), the rest the text. The
// marks are only added: take every "<mark>" and "</mark>" away and the
// markup is as it was; each mark added is closed; a word that is not found
// adds none.
#include <string>

#include "base/search_folding.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "pages/search_marks.h"

namespace {

std::string WithoutMarks(std::string text) {
  for (const std::string_view mark : {std::string_view("<mark>"), std::string_view("</mark>")}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
      text.erase(at, mark.size());
    }
  }
  return text;
}

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vorel::fuzz::AsText(data, size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string word = vorel::FoldForSearch(input.substr(0, line_end));
  const std::string text(input.substr(line_end + 1));
  const std::vector<std::string> words =
      word.empty() ? std::vector<std::string>{} : std::vector<std::string>{word};

  const std::string marked = vorel::pages::MarkedMarkup(text, words);
  VOREL_FUZZ_CHECK(WithoutMarks(marked) == WithoutMarks(text));
  const std::size_t opened = Count(marked, "<mark>") - Count(text, "<mark>");
  VOREL_FUZZ_CHECK(opened == Count(marked, "</mark>") - Count(text, "</mark>"));
  if (word.empty()) VOREL_FUZZ_CHECK(marked == text);

  const std::string plain = vorel::pages::MarkedText(text, words);
  VOREL_FUZZ_CHECK(Count(plain, "<mark>") == Count(plain, "</mark>"));
  if (vorel::FoldForSearch(text).find(word) == std::string::npos || word.empty()) {
    VOREL_FUZZ_CHECK(Count(plain, "<mark>") == 0);
  } else {
    VOREL_FUZZ_CHECK(Count(plain, "<mark>") > 0);
  }
  return 0;
}
