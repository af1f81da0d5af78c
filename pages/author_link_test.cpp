/*
 * Runs one table of poster addresses through AuthorLinkTarget and compares the quoted result,
 * covering plain addresses, permitted schemes, refused schemes and spellings that hide a scheme
 * from a simple prefix test.
 */
#include "pages/author_link.h"

#include <gtest/gtest.h>

namespace vorel::pages {
namespace {

TEST(AuthorLinkTargetTest, WritesSafeAddressesQuotedAndRunnableOnesEmpty) {
  // Two cases hold a colon yet keep their text: in "amy <a:b>" the space ends the scheme scan
  // before the colon, and in ":x" the scheme is empty. "a+b.c-d:x" is refused although its scheme
  // is unknown, since the check permits by name.
  struct Case {
    const char* label;
    std::string mail;
    std::string target;
  } cases[] = {
      {"bare address", "amy@example.com", "\"amy@example.com\""},
      {"empty", "", "\"\""},
      {"mailto", "mailto:amy@example.com", "\"mailto:amy@example.com\""},
      {"http with query", "http://a.example/?x=1&y=2", "\"http://a.example/?x=1&amp;y=2\""},
      {"https upper case", "HTTPS://a.example", "\"HTTPS://a.example\""},
      {"quote cannot end the attribute", "a\"onmouseover=\"x", "\"a&quot;onmouseover=&quot;x\""},
      {"colon after other bytes is no scheme", "amy <a:b>", "\"amy &lt;a:b&gt;\""},
      {"javascript", "javascript:alert(1)", "\"\""},
      {"javascript mixed case", "JaVaScRiPt:alert(1)", "\"\""},
      {"javascript after blanks", "  \t javascript:alert(1)", "\"\""},
      {"javascript after control bytes", "\x01\x1f javascript:x", "\"\""},
      {"javascript with a tab inside", "java\tscript:x", "\"\""},
      {"javascript with a line break inside", "java\r\nscript:x", "\"\""},
      {"data", "data:text/html,<script>x</script>", "\"\""},
      {"vbscript", "vbscript:msgbox", "\"\""},
      {"scheme with plus dot minus", "a+b.c-d:x", "\"\""},
      {"empty scheme", ":x", "\":x\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AuthorLinkTarget(c.mail), c.target) << c.label;
  }
}

}  // namespace
}  // namespace vorel::pages
