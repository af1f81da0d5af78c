#include "base/utf8.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(Utf8Test, AcceptsShortestFormsOnly) {
  struct Case {
    const char* label;
    std::string_view text;
    bool valid;
  };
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

}  // namespace
}  // namespace vorel::http
