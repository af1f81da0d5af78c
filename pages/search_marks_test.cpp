/*
 * Checks the two marking functions by comparing whole output strings, so a misplaced mark fails as
 * surely as a wrong character. Message markup runs through a table of labelled cases; plain
 * columns have a test of their own. The words are given already folded, as both functions expect
 * them.
 */
#include "pages/search_marks.h"

#include <gtest/gtest.h>

namespace vorel::pages {
namespace {

// Marks stand around what the search found and nowhere else: never inside a
// tag or a character reference, closed before a tag and opened after it.
TEST(SearchMarksTest, MarksWhatIsFoundInTheMessageMarkupAndNothingInsideTagsOrReferences) {
  const struct {
    const char* label;
    const char* markup;
    std::vector<std::string> words;
    const char* marked;
  } cases[] = {
      {"a Chinese word", "請問資料庫連線", {"資料"}, "請問<mark>資料</mark>庫連線"},
      {"capitals and full width fold", "ASP 與 ａｓｐ 與 Asp", {"asp"},
       "<mark>ASP</mark> 與 <mark>ａｓｐ</mark> 與 <mark>Asp</mark>"},
      {"a mixed word", "ASP連線問題", {"asp連線"}, "<mark>ASP連線</mark>問題"},
      {"words that overlap join", "abcde", {"abc", "cde"}, "<mark>abcde</mark>"},
      {"a reference is marked whole", "A&amp;B &lt;x&gt;", {"&", "<x"},
       "A<mark>&amp;</mark>B <mark>&lt;x</mark>&gt;"},
      {"a reference without its semicolon", "a&ampb", {"&b"}, "a<mark>&ampb</mark>"},
      {"a numeric reference", "x&#65;y", {"a"}, "x<mark>&#65;</mark>y"},
      {"a line break parts the mark", "ab<br>cd", {"b\nc"}, "a<mark>b</mark><br><mark>c</mark>d"},
      {"a tag's text is found, never marked", "<b>bold</b>", {"b>b"}, "<b><mark>b</mark>old</b>"},
      {"nothing found", "abc", {"x"}, "abc"},
      {"a lone ampersand and angle, written as they are", "a & b < c", {"& b <"},
       "a <mark>& b <</mark> c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MarkedMarkup(c.markup, c.words), c.marked) << c.label;
  }
}

TEST(SearchMarksTest, APlainColumnIsEscapedAndMarked) {
  EXPECT_EQ(MarkedText("Kim & <Lee>", {"<lee"}), "Kim &amp; <mark>&lt;Lee</mark>&gt;");
  EXPECT_EQ(MarkedText("小明", {}), "小明");
  // The byte FF begins no character: it is found as U+FFFD (EF BF BD), yet written back unchanged.
  // The literals are split before "b" because a hex escape would otherwise take the b as one more
  // digit.
  EXPECT_EQ(MarkedText("a\xFF" "b", {"\xEF\xBF\xBD" "b"}), "a<mark>\xFF" "b</mark>");
}

}  // namespace
}  // namespace vorel::pages
