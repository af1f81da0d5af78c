/*
 * Runs a table of texts through DecodeCharacterReferences and compares the bytes that come out.
 * Many rows stand on either side of a rule: a name with and without ";", the highest code point
 * and the one past it.
 */
#include "base/character_references.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// The long run of nines is there for the limit on the number: it would overflow 32 bits if the
// digits were simply added up. The "&amp;amp;" row holds the decoder to a single pass.
TEST(CharacterReferencesTest, DecodesAsABrowserDoesBetweenTags) {
  struct Case {
    const char* label;
    const char* text;
    const char* decoded;
  } cases[] = {
      {"no reference", "casino", "casino"},
      {"empty", "", ""},
      {"decimal", "c&#97;sino", "casino"},
      {"decimal with leading zeros", "c&#0097;sino", "casino"},
      {"hex", "c&#x61;sino", "casino"},
      {"hex, capital X and digits", "c&#X6A;", "cj"},
      {"decimal without ;", "c&#97sino", "casino"},
      {"the soft hyphen", "cas&shy;ino", "cas\u00ADino"},
      {"no-break space", "&nbsp;", "\u00A0"},
      {"old name without ;", "a&nbspb", "a\u00A0b"},
      {"longest old name of a run", "&notit;", "\u00ACit;"},
      {"a longer name with ;", "&notin;", "\u2209"},
      {"markup's own", "&lt;b&gt; &amp; &quot;", "<b> & \""},
      {"names hold case", "&Eacute;&eacute;", "\u00C9\u00E9"},
      {"a name of today's list", "&ascr;&NotEqualTilde;", "\U0001D4B6\u2242\u0338"},
      {"a name only with ;", "&ascr x", "&ascr x"},
      {"unknown name", "&casino; &", "&casino; &"},
      {"no digits", "&#; &#x; &#xg", "&#; &#x; &#xg"},
      {"zero", "&#0;", "\uFFFD"},
      {"surrogate", "&#xD800;", "\uFFFD"},
      {"past U+10FFFF", "&#x110000;&#99999999999999999999;", "\uFFFD\uFFFD"},
      {"highest", "&#x10FFFF;", "\U0010FFFF"},
      {"Windows-1252 number", "&#150;&#x80;", "\u2013\u20AC"},
      {"Chinese", "&#30041;&#x8A00;版", "留言版"},
      {"an ampersand after one", "&amp;amp;", "&amp;"},
  };
  // EXPECT goes on after a wrong row, and the label tells which one it was.
  for (const Case& c : cases) EXPECT_EQ(DecodeCharacterReferences(c.text), c.decoded) << c.label;
}

}  // namespace
}  // namespace vorel
