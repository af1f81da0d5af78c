/*
 * Checks whole access lines against literal expectations. Each case takes the same filled record,
 * changes the fields it is about, and compares the complete line, so a lost space or quote fails
 * as surely as a wrong value.
 */
#include "http/access_log.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

// The views point at string literals, which outlive the record, so it can be returned and changed
// freely.
AccessRecord Record() {
  AccessRecord r;
  r.client_address = "192.0.2.7";
  r.time = "10/Oct/2000:13:55:36 -0700";
  r.method = "GET";
  r.target = "/sort.asp?nextrecord=60";
  r.status = 200;
  r.body_bytes = 128352;
  r.referer = "http://board.example/sort.asp";
  r.user_agent = "Mozilla/5.0 (X11; Linux x86_64)";
  r.microseconds = 1042;
  return r;
}

TEST(AccessLogTest, CombinedFormatWithTheDuration) {
  const struct {
    const char* label;
    AccessRecord record;
    const char* line;
  } cases[] = {
      {"a page", Record(),
       "192.0.2.7 - - [10/Oct/2000:13:55:36 -0700] \"GET /sort.asp?nextrecord=60 HTTP/1.1\" 200 "
       "128352 \"http://board.example/sort.asp\" \"Mozilla/5.0 (X11; Linux x86_64)\" 1042"},
      {"no referer, no agent, HTTP/1.0",
       [] {
         AccessRecord r = Record();
         r.referer = r.user_agent = {};
         r.version = 10;
         r.method = "HEAD";
         r.body_bytes = 0;
         return r;
       }(),
       "192.0.2.7 - - [10/Oct/2000:13:55:36 -0700] \"HEAD /sort.asp?nextrecord=60 HTTP/1.0\" 200 "
       "0 \"-\" \"-\" 1042"},
      {"no request line read, no address",
       [] {
         AccessRecord r = Record();
         // The empty address, referer and agent each become "-", and the empty method turns the
         // whole request field into "-".
         r.client_address = r.method = r.target = r.referer = r.user_agent = {};
         r.status = 413;
         r.body_bytes = 120;
         return r;
       }(),
       "- - - [10/Oct/2000:13:55:36 -0700] \"-\" 413 120 \"-\" \"-\" 1042"},
      {"forged fields and lines are escaped",
       [] {
         AccessRecord r = Record();
         // Unescaped, the quote would end the request field early and the newline would start a
         // second, forged line; they must come out as \x22 and \x0A.
         r.target = "/a\" 200 1 \"-\" \"-\" 1\n1.2.3.4 - - [";
         r.referer = "x\"y\\";
         // Control bytes are escaped, and the last character is three bytes in UTF-8, each written
         // as its own \x escape.
         r.user_agent = "\x1b]0;owned\x07 留";
         return r;
       }(),
       "192.0.2.7 - - [10/Oct/2000:13:55:36 -0700] \"GET /a\\x22 200 1 \\x22-\\x22 \\x22-\\x22 "
       "1\\x0A1.2.3.4 - - [ HTTP/1.1\" 200 128352 \"x\\x22y\\x5C\" "
       "\"\\x1B]0;owned\\x07 \\xE7\\x95\\x99\" 1042"},
      {"IPv6 client", [] {
         AccessRecord r = Record();
         r.client_address = "2001:db8::1";
         return r;
       }(),
       "2001:db8::1 - - [10/Oct/2000:13:55:36 -0700] \"GET /sort.asp?nextrecord=60 HTTP/1.1\" 200 "
       "128352 \"http://board.example/sort.asp\" \"Mozilla/5.0 (X11; Linux x86_64)\" 1042"},
  };
  for (const auto& c : cases) {
    // Must be new for each case, since the line is appended to what the string already holds.
    std::string line;
    AppendAccessLine(c.record, line);
    EXPECT_EQ(line, c.line) << c.label;
  }
}

}  // namespace
}  // namespace vorel::http
