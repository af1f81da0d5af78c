/*
 * Runs both escapers over the same inputs, with the two results side by side in each row. They
 * differ on the double quote and on readable characters beyond ASCII, which free text keeps;
 * controls, backslashes and broken bytes come out alike.
 */
#include "http/log_escape.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(LogEscapeTest, NoTextEndsALineOrAQuotedField) {
  // Some literals below are split in two because a hex escape swallows every hex digit after it:
  // \x9B followed directly by 2J would be read as \x9B2.
  const struct {
    const char* label;
    // A std::string, so a row can hold a NUL: built with length 3, a\0b keeps all its bytes.
    std::string text;
    const char* quoted;  // AppendQuotedLogText
    const char* free;    // AppendLogText
  } cases[] = {
      {"plain", "/sort.asp?nextrecord=30", "/sort.asp?nextrecord=30", "/sort.asp?nextrecord=30"},
      {"a forged second line", "x\r\n127.0.0.1 - - [", "x\\x0D\\x0A127.0.0.1 - - [",
       "x\\x0D\\x0A127.0.0.1 - - ["},
      {"a quote closing the field", "a\" 200 0 \"b", "a\\x22 200 0 \\x22b", "a\" 200 0 \"b"},
      {"a backslash forging an escape", "\\x22", "\\x5Cx22", "\\x5Cx22"},
      {"tab, escape and delete", std::string("\t\x1b[2J\x7f"), "\\x09\\x1B[2J\\x7F",
       "\\x09\\x1B[2J\\x7F"},
      {"a NUL byte", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"UTF-8", "留言", "\\xE7\\x95\\x99\\xE8\\xA8\\x80", "留言"},
      {"a C1 control sequence introducer", "/a\xC2\x9B" "2J", "/a\\xC2\\x9B2J", "/a\\xC2\\x9B2J"},
      {"a next line", "/a\xC2\x85" "b", "/a\\xC2\\x85b", "/a\\xC2\\x85b"},
      {"a line separator", "a\xE2\x80\xA8" "b", "a\\xE2\\x80\\xA8b", "a\\xE2\\x80\\xA8b"},
      {"a right-to-left override", "a\xE2\x80\xAE" "gpj", "a\\xE2\\x80\\xAEgpj",
       "a\\xE2\\x80\\xAEgpj"},
      {"bytes of no character", "/\xFF\xC0\xAF\xE7\x95", "/\\xFF\\xC0\\xAF\\xE7\\x95",
       "/\\xFF\\xC0\\xAF\\xE7\\x95"},
      {"a character cut short before a readable one", "\xE7\x95留", "\\xE7\\x95\\xE7\\x95\\x99",
       "\\xE7\\x95留"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    // Starts with text in it to show that the function appends and leaves what was there.
    std::string quoted = "<";
    AppendQuotedLogText(c.text, quoted);
    EXPECT_EQ(quoted, std::string("<") + c.quoted) << c.label;
    std::string free;
    AppendLogText(c.text, free);
    EXPECT_EQ(free, c.free) << c.label;
  }
}

}  // namespace
}  // namespace vorel::http
