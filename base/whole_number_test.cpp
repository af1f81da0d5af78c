/*
 * Pins down which texts ParseWholeNumber accepts under each Sign, and that the range is that of
 * the type asked for. The first test keeps to std::int64_t and varies text and sign; the second
 * varies the type. Refusals come back as nullopt, so one comparison of optionals covers both
 * outcomes.
 */
#include "base/whole_number.h"

#include <gtest/gtest.h>
#include <sys/types.h>

namespace vorel {
namespace {

TEST(WholeNumberTest, DigitsWithinRangeAndASignWhereAllowed) {
  constexpr auto kNone = Sign::kNone;
  constexpr auto kMinus = Sign::kMinus;
  constexpr auto kBoth = Sign::kMinusOrPlus;
  struct Case {
    const char* label;
    const char* text;
    Sign sign;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"one digit", "7", kNone, 7},
      {"an ICQ number", "123456789", kNone, 123456789},
      {"leading zeros", "007", kNone, 7},
      {"largest", "9223372036854775807", kNone, INT64_MAX},
      {"one past the largest", "9223372036854775808", kNone, std::nullopt},
      {"far too long", "99999999999999999999", kNone, std::nullopt},
      {"empty", "", kNone, std::nullopt},
      {"letters after digits", "12a", kNone, std::nullopt},
      {"minus sign where none is allowed", "-5", kNone, std::nullopt},
      {"plus sign where none is allowed", "+5", kNone, std::nullopt},
      {"leading blank", " 12", kNone, std::nullopt},
      {"trailing blank", "12 ", kNone, std::nullopt},
      {"decimal point", "1.0", kNone, std::nullopt},
      {"hexadecimal", "0x10", kNone, std::nullopt},
      {"full-width digits", "\xef\xbc\x91\xef\xbc\x92", kNone, std::nullopt},
      {"minus", "-7", kMinus, -7},
      {"plus where only minus is allowed", "+7", kMinus, std::nullopt},
      {"smallest", "-9223372036854775808", kMinus, INT64_MIN},
      {"one below the smallest", "-9223372036854775809", kMinus, std::nullopt},
      {"plus", "+7", kBoth, 7},
      {"minus zero", "-0", kBoth, 0},
      {"a sign alone", "-", kBoth, std::nullopt},
      {"plus alone", "+", kBoth, std::nullopt},
      {"two signs", "+-5", kBoth, std::nullopt},
      {"two minus signs", "--5", kBoth, std::nullopt},
      {"a blank after the sign", "- 5", kBoth, std::nullopt},
  };
  // The rows with two signs need the parser's own digit check: once the plus of "+-5" is skipped,
  // from_chars alone would read -5. The full-width digits fail the same check, as their first byte
  // is not an ASCII digit.
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text, c.sign), c.number) << c.label;
}

TEST(WholeNumberTest, OtherTypesKeepTheirOwnRange) {
  EXPECT_EQ(ParseWholeNumber<int>("2147483647"), 2147483647);
  EXPECT_EQ(ParseWholeNumber<int>("2147483648"), std::nullopt);
  // The largest value of an unsigned 64-bit type, which is what -1 converts to, so the range is
  // not cut at INT64_MAX.
  EXPECT_EQ(ParseWholeNumber<ino_t>("18446744073709551615"), static_cast<ino_t>(-1));
  // Sign::kMinus lets the minus through to from_chars, which takes none for an unsigned type, so
  // the text is refused instead of wrapping round to the largest value.
  EXPECT_EQ(ParseWholeNumber<ino_t>("-1", Sign::kMinus), std::nullopt) << "no sign on unsigned";
}

}  // namespace
}  // namespace vorel
