/*
 * Runs a table of inputs through the parser and compares each result, nullopt included, with the
 * one expected.
 */
#include "store/decimal_digits.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

// The two 19-digit rows sit on either side of the 64-bit limit, so they catch an overflow check
// that is off by one.
TEST(DecimalDigitsTest, TakesOnlyPlainDigitsWithin64Bits) {
  struct Case {
    const char* label;
    const char* text;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"one digit", "7", 7},
      {"an ICQ number", "123456789", 123456789},
      {"leading zeros", "007", 7},
      {"largest", "9223372036854775807", INT64_MAX},
      {"one past the largest", "9223372036854775808", std::nullopt},
      {"far too long", "99999999999999999999", std::nullopt},
      {"empty", "", std::nullopt},
      {"letters after digits", "12a", std::nullopt},
      {"minus sign", "-5", std::nullopt},
      {"plus sign", "+5", std::nullopt},
      {"leading blank", " 12", std::nullopt},
      {"trailing blank", "12 ", std::nullopt},
      {"decimal point", "1.0", std::nullopt},
      {"full-width digits", "\xef\xbc\x91\xef\xbc\x92", std::nullopt},
  };
  // EXPECT_EQ goes on after a failure, so the label tells which rows failed.
  for (const Case& c : cases) EXPECT_EQ(ParseDecimalDigits(c.text), c.number) << c.label;
}

}  // namespace
}  // namespace vorel::store
