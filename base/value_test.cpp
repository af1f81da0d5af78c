/*
 * Checks how values join into text, compare and convert to whole numbers, and how dates are
 * written. Dates are also sent to seconds and back, which tests the two day calculations against
 * each other.
 */
#include "base/value.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(ValueTest, NumbersJoinInTheirShortestForm) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {60.0 / 30, "2"},   {45.0 / 30, "1.5"}, {100.0 / 30, "3.33333333333333"},
      {15.0 - 30, "-15"}, {0.5, "0.5"},       {75.0 / 30, "2.5"},
      {-0.0, "0"},        {1e15, "1E+15"},    {123456789012345.0, "123456789012345"},
  };
  // 1e15 needs sixteen digits, one more than the format keeps, so it takes an exponent, while the
  // fifteen-digit number is written in full.
  for (const Case& c : cases) {
    EXPECT_EQ(Value::Real(c.number).ToText(), c.text) << c.number;
  }
}

TEST(ValueTest, EmptyAndNullJoinAsNothingAndEqualTheEmptyText) {
  EXPECT_EQ(Value().ToText(), "");
  EXPECT_EQ(Value::Null().ToText(), "");
  EXPECT_TRUE(Value() == Value(""));
  EXPECT_TRUE(Value::Null() == Value(""));
  EXPECT_TRUE(Value().IsBlank());
  // Zero is a value, as text or as a number; only the lack of any text is blank.
  EXPECT_FALSE(Value("0").IsBlank());
  EXPECT_FALSE(Value(0).IsBlank());
}

TEST(ValueTest, NumbersCompareByValueAndTextByText) {
  EXPECT_TRUE(Value(30) == Value::Real(30.0));
  EXPECT_FALSE(Value(30) == Value::Real(30.5));
  EXPECT_TRUE(Value("abc") == Value("abc"));
  EXPECT_FALSE(Value("abc") == Value("ABC"));
}

TEST(ValueTest, WholeNumbersFromText) {
  EXPECT_EQ(Value("42").ToInteger(), 42);
  EXPECT_EQ(Value("-7").ToInteger(), -7);
  EXPECT_EQ(Value("9223372036854775807").ToInteger(), INT64_MAX);
  EXPECT_EQ(Value("-9223372036854775808").ToInteger(), INT64_MIN);
  EXPECT_EQ(Value("9223372036854775808").ToInteger(), std::nullopt);
  // Blanks are not trimmed, and the text "1.5" is refused although a real 1.5 would be rounded.
  for (const char* bad : {"", " 1", "1 ", "1.5", "0x10", "abc", "-", "+"}) {
    EXPECT_EQ(Value(bad).ToInteger(), std::nullopt) << '"' << bad << '"';
  }
}

TEST(ValueTest, DatesAsTextAndHttpDates) {
  DateTime d{2005, 9, 9, 0, 0, 0};
  EXPECT_EQ(Value(d).ToText(), "2005-09-09 00:00:00");
  EXPECT_EQ(d.ToHttpDate(), "Fri, 09 Sep 2005 00:00:00 GMT");
  EXPECT_EQ(DateTime::FromUnixSeconds(d.ToUnixSeconds()), d);
  EXPECT_EQ(DateTime::FromUnixSeconds(0).ToText(), "1970-01-01 00:00:00");
  // A leap day is the last day of a year counted from March, where an error in the year's length
  // would show.
  DateTime leap{2024, 2, 29, 23, 59, 58};
  EXPECT_EQ(DateTime::FromUnixSeconds(leap.ToUnixSeconds()), leap);
}

}  // namespace
}  // namespace vorel
