/*
 * Feeds raw query, form and Cookie texts to the two readers and compares the complete result,
 * order included. The two tables of bad input show the difference between them: a malformed part
 * makes DecodeUrlEncoded return nullopt, while ParseCookieHeader keeps whatever else it could
 * read.
 */
#include "http/request_decoding.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(DecodeUrlEncodedTest, SplitsAndDecodesPairs) {
  struct Case {
    const char* label;
    std::string_view text;
    NameValues expected;
  };
  // "a=%26%3D%2B" must come out as one pair with the value "&=+", which fails if decoding runs
  // before splitting. Names that differ only in case stay separate entries here; nothing is merged
  // at this stage.
  const Case cases[] = {
      {"empty", "", {}},
      {"two pairs", "nextrecord=60&x=1", {{"nextrecord", "60"}, {"x", "1"}}},
      {"plus and escapes", "topic=Hi+there%21", {{"topic", "Hi there!"}}},
      {"encoded separators", "a=%26%3D%2B", {{"a", "&=+"}}},
      {"name needs decoding", "E%2DMail=k%40x.tw", {{"E-Mail", "k@x.tw"}}},
      {"UTF-8 value", "Name=%E7%95%99", {{"Name", "\xE7\x95\x99"}}},
      {"raw UTF-8 value", "Name=\xE7\x95\x99", {{"Name", "\xE7\x95\x99"}}},
      {"no equals sign", "windows", {{"windows", ""}}},
      {"empty value", "replyid=&topic=x", {{"replyid", ""}, {"topic", "x"}}},
      {"equals in value", "m=a=b", {{"m", "a=b"}}},
      {"empty pieces skipped", "&a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
      {"repeated names kept in order", "a=1&A=2", {{"a", "1"}, {"A", "2"}}},
  };
  for (const Case& c : cases) {
    const std::optional<NameValues> got = DecodeUrlEncoded(c.text);
    // Ends the test before the next line would dereference an empty optional.
    ASSERT_TRUE(got.has_value()) << c.label;
    EXPECT_EQ(*got, c.expected) << c.label;
  }
}

TEST(DecodeUrlEncodedTest, RejectsMalformedEscapesAndInvalidUtf8) {
  struct Case {
    const char* label;
    std::string_view text;
  };
  // Some cases have well-formed escapes but bad bytes: C3 opens a two-byte character and 28 can't
  // continue it, and C0 AF is an overlong form of "/". The bad escape in a later pair shows that
  // the good pair before it is given up as well.
  const Case cases[] = {
      {"lone percent", "a=%"},
      {"one hex digit", "a=%4"},
      {"not hex", "a=%zz"},
      {"bad escape in a later pair", "a=1&b=%G1"},
      {"bad escape in a name", "%=1"},
      {"invalid UTF-8 after decoding", "Name=%C3%28"},
      {"overlong after decoding", "a=%C0%AF"},
      {"invalid UTF-8 in a name", "%FF=1"},
      {"raw invalid byte", "a=\xFF"},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeUrlEncoded(c.text).has_value()) << c.label;
}

TEST(ParseCookieHeaderTest, ReadsPlainCookiesAndCookiesWithKeys) {
  struct Case {
    const char* label;
    std::string_view header;
    std::vector<RequestCookie> expected;
  };
  // Three outcomes look alike but differ: "e=" has the empty key with an empty value,
  // "other=%E0%80" keeps its name with no keys at all, and "junk" disappears because it has no
  // "=". In "icq= ;b=2" the blank before the semicolon is trimmed, so icq is empty and not a
  // blank.
  const Case cases[] = {
      {"empty", "", {}},
      {"plain cookie", "theme=dark", {{"theme", {{"", "dark"}}}}},
      {"plain cookie decoded", "theme=dark%20blue", {{"theme", {{"", "dark blue"}}}}},
      {"cookie with keys",
       "talven=Name=Kim&E%2DMail=kim%40x%2Etw&icq=12345",
       {{"talven", {{"Name", "Kim"}, {"E-Mail", "kim@x.tw"}, {"icq", "12345"}}}}},
      {"several cookies, blanks around",
       "a=1;  talven=Name=%E7%95%99&icq= ;b=2",
       {{"a", {{"", "1"}}},
        {"talven", {{"Name", "\xE7\x95\x99"}, {"icq", ""}}},
        {"b", {{"", "2"}}}}},
      {"quoted value", "q=\"x y\"", {{"q", {{"", "x y"}}}}},
      {"empty value", "e=", {{"e", {{"", ""}}}}},
      {"key without value", "k=a=1&flag", {{"k", {{"a", "1"}, {"flag", ""}}}}},
      {"piece without equals skipped", "junk; a=1", {{"a", {{"", "1"}}}}},
      {"malformed key dropped, others kept", "talven=Name=%zz&icq=7", {{"talven", {{"icq", "7"}}}}},
      {"malformed plain cookie has no value",
       "other=%E0%80; a=1",
       {{"other", {}}, {"a", {{"", "1"}}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCookieHeader(c.header), c.expected) << c.label;
}

}  // namespace
}  // namespace vorel::http
