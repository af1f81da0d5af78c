/*
 * Runs XmlEscape over a table of inputs and compares the whole output, with the label naming the
 * row that fails.
 */
#include "pages/xml_text.h"

#include <gtest/gtest.h>

namespace vorel::pages {
namespace {

TEST(XmlEscapeTest, EscapesMarkupKeepsTextAndDropsWhatXmlCannotHold) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view expected;
  };
  // A hex escape takes in all the hex digits that follow it, so the row for U+FFFE and U+FFFF ends
  // its literal before the b. The row with a NUL gives its length, 7, since a view made from the
  // bare literal would stop at the NUL. Malformed input yields one U+FFFD per byte: ED A0 80 gives
  // three.
  const Case cases[] = {
      {"plain", "hello", "hello"},
      {"markup", "<b>a & \"b\" 'c'</b>", "&lt;b&gt;a &amp; &quot;b&quot; &apos;c&apos;&lt;/b&gt;"},
      {"an entity is escaped once more", "&amp;", "&amp;amp;"},
      {"CJK and beyond the first plane", "留言版 \xF0\xA0\x80\x80", "留言版 \xF0\xA0\x80\x80"},
      {"tab, line feed, carriage return stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"other control characters go", std::string_view("a\x01\x08\x0B\x1F\0b", 7), "ab"},
      {"U+FFFE and U+FFFF go",
       "a\xEF\xBF\xBE\xEF\xBF\xBF"
       "b",
       "ab"},
      {"a lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"an overlong form", "\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut short at the end", "ab\xE7\x95", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut short before ASCII", "\xE7\x95<", "\xEF\xBF\xBD\xEF\xBF\xBD&lt;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlEscape(c.text), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace vorel::pages
