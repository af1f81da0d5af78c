/*
 * Runs WherePostedFrom over a table of Origin, Referer and Host values and compares each answer
 * with the expected source. The rows cover the choice between the two headers, letter case,
 * default ports, IPv6 and values that are no http URL.
 */
#include "component/post_source.h"

#include <gtest/gtest.h>

namespace vorel::component {
namespace {

// The https rows pin down where a missing port comes from. A Host without a port takes 443 from
// the Origin's scheme and matches, while a Host naming port 80 stands against 443 and counts as
// another site. In the row with a user name, the host is what follows the "@", so the board's name
// before it doesn't help.
TEST(PostSourceTest, OriginOrRefererAgainstTheHost) {
  struct Case {
    const char* label;
    const char* origin;
    const char* referer;
    const char* host;
    PostSource source;
  } cases[] = {
      {"neither sent", "", "", "127.0.0.1:8080", PostSource::kNotSaid},
      {"neither sent, no host", "", "", "", PostSource::kNotSaid},
      {"same origin", "http://127.0.0.1:8080", "", "127.0.0.1:8080", PostSource::kThisBoard},
      {"host in another case", "http://Board.Example.COM", "", "board.example.com",
       PostSource::kThisBoard},
      {"default http port written out", "http://board.example", "", "board.example:80",
       PostSource::kThisBoard},
      {"https without port", "https://board.example", "", "board.example", PostSource::kThisBoard},
      {"https port written out", "https://board.example:443", "", "board.example",
       PostSource::kThisBoard},
      {"https origin, Host naming port 80", "https://board.example", "", "board.example:80",
       PostSource::kOtherSite},
      {"IPv6", "http://[::1]:8080", "", "[::1]:8080", PostSource::kThisBoard},
      {"another port", "http://127.0.0.1:8081", "", "127.0.0.1:8080", PostSource::kOtherSite},
      {"another host", "http://evil.example", "", "board.example", PostSource::kOtherSite},
      {"a subdomain", "http://evil.board.example", "", "board.example", PostSource::kOtherSite},
      {"null origin", "null", "", "board.example", PostSource::kOtherSite},
      {"no http URL", "file:///tmp/x.html", "", "board.example", PostSource::kOtherSite},
      {"rubbish", "http://", "", "board.example", PostSource::kOtherSite},
      {"origin wins over referer", "http://evil.example", "http://board.example/sortinput.asp",
       "board.example", PostSource::kOtherSite},
      {"referer of the board's form", "",
       "http://127.0.0.1:8080/sortinput.asp?topic=%E4%B8%BB&replyid=3", "127.0.0.1:8080",
       PostSource::kThisBoard},
      {"referer of another site", "", "http://evil.example/board.example/", "board.example",
       PostSource::kOtherSite},
      {"referer with a user naming the board", "", "http://board.example@evil.example/",
       "board.example", PostSource::kOtherSite},
      {"an origin, no host", "http://board.example", "", "", PostSource::kOtherSite},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row by its
  // label.
  for (const Case& c : cases) {
    EXPECT_EQ(WherePostedFrom(c.origin, c.referer, c.host), c.source) << c.label;
  }
}

}  // namespace
}  // namespace vorel::component
