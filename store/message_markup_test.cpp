/*
 * Runs one table of typed texts and their expected stored forms through MessageMarkup, each
 * labelled so that a failure names its case.
 */
#include "store/message_markup.h"

#include <gtest/gtest.h>

namespace vorel::store {
namespace {

// The cases pin what stays as well as what changes: an ampersand is kept, so a typed "&lt;" and a
// typed "<" are stored alike.
TEST(MessageMarkupTest, ReplacesAngleBracketsAndCarriageReturnsOnly) {
  struct Case {
    const char* label;
    const char* typed;
    const char* stored;
  } cases[] = {
      {"plain text", "hello", "hello"},
      {"empty", "", ""},
      {"a typed tag", "<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"a typed entity stays", "&lt; & &amp;", "&lt; & &amp;"},
      {"quotes stay", "it's \"so\"", "it's \"so\""},
      {"CR LF keeps the LF", "one\r\ntwo", "one<br>\ntwo"},
      {"lone LF stays", "one\ntwo", "one\ntwo"},
      {"lone CR", "one\rtwo", "one<br>two"},
      {"a CR between brackets", "<\r>", "&lt;<br>&gt;"},
      {"every occurrence", "<<>>\r\r", "&lt;&lt;&gt;&gt;<br><br>"},
      {"other text untouched", "\xe7\x95\x99\xe8\xa8\x80 \t%20", "\xe7\x95\x99\xe8\xa8\x80 \t%20"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageMarkup(c.typed), c.stored) << c.label;
}

}  // namespace
}  // namespace vorel::store
