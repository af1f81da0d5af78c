/*
 * Checks both functions on tables of labelled texts; the label is printed on failure, since many
 * of these characters can't be seen in a terminal.
 */
#include "base/reader_text.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

// The cases lean on different steps. U+FF23 becomes "C" by compatibility and "c" by case folding,
// U+00DF becomes "ss" by case folding alone, and "e" with U+0301 is composed into U+00E9. The five
// blanks inside "Spam mer" end as one space, whether normalisation changes them or the blank loop
// catches them.
TEST(ReaderTextTest, TextsThatLookAlikeAreOne) {
  struct Case {
    const char* label;
    std::string_view text;
    const char* seen;
  } cases[] = {
      {"plain", "casino", "casino"},
      {"case", "CaSiNo", "casino"},
      {"zero-width space", "cas\u200Bino", "casino"},
      {"zero-width joiner and byte-order mark", "c\u200Das\uFEFFino", "casino"},
      {"soft hyphen", "cas\u00ADino", "casino"},
      {"Hangul filler", "cas\u3164ino", "casino"},
      {"full-width letters", "\uFF23\uFF41\uFF53\uFF49\uFF4E\uFF4F", "casino"},
      {"decomposed and composed", "cafe\u0301", "caf\u00E9"},
      {"ligature", "\uFB01ne", "fine"},
      {"sharp s", "Stra\u00DFe", "strasse"},
      {"ideographic space around", "\u3000Spammer\u3000", "spammer"},
      {"no-break space around", "\u00A0Spammer\u00A0", "spammer"},
      {"inner runs of blanks", "Spam \t\u2003\u2028 mer", "spam mer"},
      {"blanks only", " \u3000\u0085", ""},
      {"Chinese", "壞人", "壞人"},
      {"not UTF-8",
       "a\xFF"
       "b",
       "a\uFFFDb"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextAsSeen(c.text), c.seen) << c.label;
}

// U+200B, U+FEFF, U+3164 and U+00AD are not White_Space and pass as ignorable characters. The
// control character 0x01 is neither, so it counts as shown, and one letter among blanks is enough
// for false.
TEST(ReaderTextTest, WhatShowsNothing) {
  struct Case {
    const char* label;
    std::string_view text;
    bool nothing;
  } cases[] = {
      {"empty", "", true},
      {"ASCII blanks", " \t\r\n\f\v", true},
      {"em space", "\u2003", true},
      {"line separator", "\u2028", true},
      {"next line", "\u0085", true},
      {"zero-width space", "\u200B", true},
      {"byte-order mark", "\uFEFF", true},
      {"Hangul filler", "\u3164", true},
      {"no-break and ideographic space", "\u00A0\u3000", true},
      {"soft hyphen", "\u00AD", true},
      {"a letter among them", "\u200B\u3000a\u2003", false},
      {"a full stop", ".", false},
      {"a control character", "\x01", false},
      {"not UTF-8", "\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowsNothing(c.text), c.nothing) << c.label;
}

}  // namespace
}  // namespace vorel
