/*
 * Runs two tables of byte strings through the decoder, with a label to name the row that fails.
 * The first judges whole texts by IsValidUtf8; the second asks DecodeUtf8 for the front character
 * alone, so what follows it may be cut short. Rows sit on both sides of the limits: F4 8F BF BF is
 * the last code point, F4 90 80 80 the first value beyond it.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(Utf8Test, AcceptsShortestFormsOnly) {
  struct Case {
    const char* label;
    std::string_view text;
    bool valid;
  };
  // The text with a NUL is given its length, since a view of the bare literal would end at the
  // zero byte.
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "Kim Lee 42", true},
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE7\x95\x99\xE8\xA8\x80\xE7\x89\x88", true},  // 留言版
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"embedded NUL", std::string_view("a\0b", 3), true},
      {"lone continuation", "\x80", false},
      {"truncated three-byte", "\xE7\x95", false},
      {"truncated at end after text", "ok\xC3", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"byte FF", "\xFF", false},
      {"bad continuation", "\xC3\x28", false},
      {"Big5 bytes", "\xAF\x64\xA8\xA5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.label;
}

TEST(Utf8Test, DecodesTheCharacterAtTheFront) {
  struct Case {
    const char* label;
    std::string_view text;
    std::size_t length;  // 0: no character
    char32_t code_point;
  };
  // The three-byte row, worked through: E7 leaves 7, 95 makes it 0x1D5 and 99 makes it 0x7559; the
  // E8 behind them is not looked at.
  const Case cases[] = {
      {"ascii, the rest left", "Ab", 1, U'A'},
      {"NUL", std::string_view("\0x", 2), 1, 0},
      {"two-byte", "\xC3\xA9!", 2, 0xE9},
      {"three-byte", "\xE7\x95\x99\xE8", 3, 0x7559},  // 留, then the start of 言
      {"four-byte", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
      {"U+FFFF is a character", "\xEF\xBF\xBF", 3, 0xFFFF},
      {"empty", "", 0, 0},
      {"lone continuation", "\x80z", 0, 0},
      {"cut short before more text", "\xE7\x95z", 0, 0},
      {"overlong two-byte", "\xC1\xBF", 0, 0},
      {"overlong three-byte", "\xE0\x9F\xBF", 0, 0},
      {"surrogate", "\xED\xBF\xBF", 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"byte F5", "\xF5\x80\x80\x80", 0, 0},
  };
  for (const Case& c : cases) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8(c.text, code_point);
    EXPECT_EQ(length, c.length) << c.label;
    // A length of 0 leaves the code point without meaning, so it is compared only when a character
    // was found.
    if (length != 0) {
      EXPECT_EQ(code_point, c.code_point) << c.label;
    }
  }
}

}  // namespace
}  // namespace vorel
