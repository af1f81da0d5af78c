/*
 * Runs tables of texts through the decoder and the encoder. The decoder's table pairs each text
 * with a plus mode and the expected bytes, or nullopt for a malformed escape, and the encoder's
 * results are also decoded again.
 */
#include "http/percent_coding.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(PercentCodingTest, DecodesEscapesAndPlus) {
  struct Case {
    const char* label;
    std::string_view text;
    PlusSign plus;
    std::optional<std::string> expected;
  };
  // In "%%41" the first "%" takes "%4" as its digits and fails, so the valid escape behind it
  // can't rescue the text. The NUL case gives its length, since the literal alone would end at the
  // NUL.
  const Case cases[] = {
      {"plain", "abc", PlusSign::kBlank, "abc"},
      {"plus is a blank in forms", "a+b", PlusSign::kBlank, "a b"},
      {"plus stays in paths", "a+b", PlusSign::kLiteral, "a+b"},
      {"encoded plus", "%2B", PlusSign::kBlank, "+"},
      {"upper and lower hex", "%4a%4A", PlusSign::kBlank, "JJ"},
      {"multi-byte", "%E7%95%99", PlusSign::kBlank, "\xE7\x95\x99"},
      {"encoded percent", "100%25", PlusSign::kBlank, "100%"},
      {"NUL", "a%00b", PlusSign::kBlank, std::string("a\0b", 3)},
      {"lone percent", "%", PlusSign::kBlank, std::nullopt},
      {"one digit", "%4", PlusSign::kBlank, std::nullopt},
      {"one digit at end", "ab%4", PlusSign::kBlank, std::nullopt},
      {"not hex", "%zz", PlusSign::kBlank, std::nullopt},
      {"second not hex", "%4g", PlusSign::kBlank, std::nullopt},
      {"percent before escape", "%%41", PlusSign::kBlank, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentDecode(c.text, c.plus), c.expected) << c.label;
}

TEST(PercentCodingTest, EncodesAllButLettersAndDigits) {
  struct Case {
    const char* label;
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"letters and digits stay", "AZaz09", "AZaz09"},
      {"hyphen", "E-Mail", "E%2DMail"},
      {"separators", "a b&c=d;e", "a%20b%26c%3Dd%3Be"},
      {"marks safe elsewhere", "-_.~*+%", "%2D%5F%2E%7E%2A%2B%25"},
      {"upper-case hex for UTF-8", "\xE7\x95\x99", "%E7%95%99"},
  };
  for (const Case& c : cases) {
    // Starts with text in place, to show that the encoder appends and doesn't overwrite.
    std::string out = "x=";
    AppendPercentEncoded(c.text, out);
    EXPECT_EQ(out, "x=" + std::string(c.expected)) << c.label;
    // Drops the two characters of "x=" and decodes the rest. Reading "+" as a blank does no harm
    // here, because the encoder writes a blank as %20 and a plus as %2B.
    EXPECT_EQ(PercentDecode(out.substr(2), PlusSign::kBlank), std::string(c.text)) << c.label;
  }
}

}  // namespace
}  // namespace vorel::http
