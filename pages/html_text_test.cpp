/*
 * Checks the escaping and encoding functions against tables of inputs and expected texts. Each
 * loop adds the case's label to its check, so a failure names the case that broke.
 */
#include "pages/html_text.h"

#include <gtest/gtest.h>

namespace vorel::pages {
namespace {

// The texts are std::string and not C strings because one input contains a zero byte, which would
// end a C string early.
struct TextCase {
  const char* label;
  std::string input;
  std::string expected;
};

// Text that already looks like an entity is not recognised as one: &lt; becomes &amp;lt;, so the
// reader sees what was typed.
TEST(HtmlEscapeTest, ReplacesTheFourMarkupCharactersOnly) {
  const TextCase cases[] = {
      {"plain", "abc", "abc"},
      {"empty", "", ""},
      {"all four", R"(&<>")", "&amp;&lt;&gt;&quot;"},
      {"an entity stays visible as typed", "&lt;", "&amp;lt;"},
      {"single quote stays", "it's", "it's"},
      {"tag", "<b onclick=\"x\">", "&lt;b onclick=&quot;x&quot;&gt;"},
      {"chinese text passes whole", "留言版 & 主題", "留言版 &amp; 主題"},
      {"line breaks stay", "a\r\nb", "a\r\nb"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(HtmlEscape(c.input), c.expected) << c.label;
  }
}

// Quotes inside the text must come out as &quot;, so that only the outer two mark where the
// attribute begins and ends. An empty text still gives both quotes.
TEST(QuotedAttributeTest, WrapsTheEscapedTextInDoubleQuotes) {
  EXPECT_EQ(QuotedAttribute(""), "\"\"");
  EXPECT_EQ(QuotedAttribute("a\" onmouseover=\"x"), "\"a&quot; onmouseover=&quot;x\"");
  EXPECT_EQ(QuotedAttribute("x>y&z"), "\"x&gt;y&amp;z\"");
}

// The Chinese character is three bytes in UTF-8 and so gives three groups. The byte 0xFF is not
// valid UTF-8, yet it is encoded like any other. The explicit length of 3 keeps the zero byte in
// its input.
TEST(UrlEncodeTest, KeepsUnreservedBytesAndEncodesEveryOtherAsUppercaseHex) {
  const TextCase cases[] = {
      {"unreserved", "AZaz09-_.~", "AZaz09-_.~"},
      {"blank", "a b", "a%20b"},
      {"quotes", R"('")", "%27%22"},
      {"query separators", "&=?#+%/", "%26%3D%3F%23%2B%25%2F"},
      {"script breakers", "');alert(1)//", "%27%29%3Balert%281%29%2F%2F"},
      {"utf-8 bytes", "主", "%E4%B8%BB"},
      {"control bytes", std::string("\x00\x1f\x7f", 3), "%00%1F%7F"},
      {"high byte", "\xff", "%FF"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(UrlEncode(c.input), c.expected) << c.label;
  }
}

// A browser percent-decodes a "Javascript:" link once before it runs the
// script: a once-encoded quote would end the script's string there, and an
// encoded "&" would split the reply form's query.
TEST(ScriptLinkEncodeTest, ValueSurvivesTheBrowsersDecodingOfTheLink) {
  // Decoding an expected text once must give the plain UrlEncode result: 100%2525%252B%2523
  // becomes 100%25%2B%23. Digits are the same after both rounds.
  const TextCase cases[] = {
      {"quote", "it's", "it%2527s"},
      {"ampersand and blank", "A & B", "A%2520%2526%2520B"},
      {"percent, plus and hash", "100%+#", "100%2525%252B%2523"},
      {"digits stay", "42", "42"},
      {"utf-8 bytes", "主", "%25E4%25B8%25BB"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ScriptLinkEncode(c.input), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace vorel::pages
