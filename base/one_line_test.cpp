/*
 * Runs a table of texts through OnOneLine in both forms and compares the whole result, so a space
 * too many or too few fails.
 */
#include "base/one_line.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(OneLineTest, EachFormGivesWayToSpacesWhereItMust) {
  constexpr auto kMessage = OneLine::kMessage;
  constexpr auto kTyped = OneLine::kTypedText;
  // In "a\n \t \nb" the first feed takes the blanks after it and stops at the second feed, which
  // gives a space of its own: two in all. The C1 case is split in two literals because \x9b would
  // take in the digits 31.
  struct Case {
    const char* text;
    OneLine form;
    const char* line;
  } cases[] = {
      {"plain 中文", kTyped, "plain 中文"},
      {"two\r\nlines", kTyped, "two  lines"},
      {"tab\there", kTyped, "tab here"},
      {"\x1b[31mred", kTyped, " [31mred"},
      {"c1\xc2\x9b"
       "31m",
       kTyped, "c1 31m"},
      {"\xc2\xa0nbsp stays", kTyped, "\xc2\xa0nbsp stays"},
      {"line\n  ends", kTyped, "line   ends"},
      {"cut at the end \xc2", kTyped, "cut at the end \xc2"},
      {"could not connect:\n\tConnection refused\n", kMessage,
       "could not connect: Connection refused "},
      {"a\n \t \nb", kMessage, "a  b"},
      {"tab\tand\rreturn stay", kMessage, "tab\tand\rreturn stay"},
      {"no break", kMessage, "no break"},
      {"", kMessage, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OnOneLine(c.text, c.form), c.line) << c.text;
}

}  // namespace
}  // namespace vorel
