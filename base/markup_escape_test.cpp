/*
 * Runs each text through both markups and compares the results with a table, naming the failing
 * case by its label.
 */
#include "base/markup_escape.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// Where HTML and XML part ways; each language's whole set of cases is in
// pages/html_text_test.cpp and pages/xml_text_test.cpp.
TEST(MarkupEscapeTest, HtmlAndXmlDifferOnlyWhereXmlMustStayWellFormed) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view html;
    std::string_view xml;
  };
  // In XML, 0x7F stays because only control characters below 0x20 are dropped. The two stray bytes
  // give two replacement characters, one for each, while U+FFFE and U+FFFF are well-formed UTF-8
  // and vanish without one.
  const Case cases[] = {
      {"markup characters", "<a href=\"x\">&</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;",
       "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"},
      {"apostrophe", "it's", "it's", "it&apos;s"},
      {"control characters", "a\x01\tb\x1F\r\n\x7F", "a\x01\tb\x1F\r\n\x7F", "a\tb\r\n\x7F"},
      {"Chinese stays", "留言版", "留言版", "留言版"},
      {"a byte that is no UTF-8", "\xB0\xDD!", "\xB0\xDD!", "\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"U+FFFE and U+FFFF", "a\xEF\xBF\xBE\xEF\xBF\xBFz", "a\xEF\xBF\xBE\xEF\xBF\xBFz", "az"},
      {"an empty text", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeMarkup(c.text, Markup::kHtml), c.html) << c.label;
    EXPECT_EQ(EscapeMarkup(c.text, Markup::kXml), c.xml) << c.label;
  }
}

}  // namespace
}  // namespace vorel
