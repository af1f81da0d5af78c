/*
 * Checks the choice between 200 and 304 from the request's validators, then the date parser that
 * choice relies on. Both tests use one moment, so a date's distance from the last change can be
 * read from the text.
 */
#include "http/conditional_request.h"

#include <gtest/gtest.h>

#include "http/http_date.h"

namespace vorel::http {
namespace {

// Sun, 06 Nov 1994 08:49:37 GMT
constexpr std::int64_t kChanged = 784111777;

TEST(ConditionalRequestTest, IfNoneMatchDecidesAloneElseIfModifiedSince) {
  struct Case {
    const char* label;
    std::string_view if_none_match;
    std::string_view if_modified_since;
    std::string_view etag;
    std::optional<std::int64_t> last_modified;
    bool not_modified;
  };
  // Two cases set both validators so that they disagree. The tag "a2" fails although the date
  // equals the change, and "a1" matches although its date is a day too early: the date must not be
  // looked at once a tag list was sent. Dates alone are compared to the second: 08:49:37 equals
  // the change and counts as unmodified, 08:49:36 does not. Tags are compared whole, so "a1"
  // doesn't name "a1-gzip".
  const Case cases[] = {
      {"no validators", "", "", "\"a1\"", kChanged, false},
      {"the tag", "\"a1\"", "", "\"a1\"", std::nullopt, true},
      {"another tag", "\"a2\"", "", "\"a1\"", std::nullopt, false},
      {"a list naming it", "\"x\", \"a1\" ,\"y\"", "", "\"a1\"", std::nullopt, true},
      {"a list not naming it", "\"x\",\"y\"", "", "\"a1\"", std::nullopt, false},
      {"weak form of the tag", "W/\"a1\"", "", "\"a1\"", std::nullopt, true},
      {"a comma inside a tag", "\"a,1\", \"b\"", "", "\"a,1\"", std::nullopt, true},
      {"the plain tag for the gzip form", "\"a1\"", "", "\"a1-gzip\"", std::nullopt, false},
      {"star", "*", "", "\"a1\"", std::nullopt, true},
      {"star without a tag", " * ", "", "", std::nullopt, true},
      {"unquoted", "a1", "", "\"a1\"", std::nullopt, false},
      {"unclosed", "\"a1", "", "\"a1\"", std::nullopt, false},
      {"garbage after a tag", "\"a1\" x", "", "\"a1\"", std::nullopt, false},
      {"a page without a tag", "\"a1\"", "", "", std::nullopt, false},
      {"a mismatch wins over a date after", "\"a2\"", "Sun, 06 Nov 1994 08:49:37 GMT", "\"a1\"",
       kChanged, false},
      {"a match wins over a date before", "\"a1\"", "Sat, 05 Nov 1994 08:49:37 GMT", "\"a1\"",
       kChanged, true},
      {"the change's own date", "", "Sun, 06 Nov 1994 08:49:37 GMT", "\"a1\"", kChanged, true},
      {"a date after", "", "Mon, 07 Nov 1994 00:00:00 GMT", "\"a1\"", kChanged, true},
      {"a date before", "", "Sun, 06 Nov 1994 08:49:36 GMT", "\"a1\"", kChanged, false},
      {"RFC 850 date", "", "Sunday, 06-Nov-94 08:49:37 GMT", "\"a1\"", kChanged, true},
      {"asctime date", "", "Sun Nov  6 08:49:37 1994", "\"a1\"", kChanged, true},
      {"malformed date", "", "yesterday", "\"a1\"", kChanged, false},
      {"date without its zone", "", "Sun, 06 Nov 1994 08:49:37", "\"a1\"", kChanged, false},
      {"date with more after it", "", "Sun, 06 Nov 1994 08:49:37 GMT; x", "\"a1\"", kChanged,
       false},
      {"a date, nothing known of changes", "", "Mon, 07 Nov 1994 00:00:00 GMT", "\"a1\"",
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNotModified({c.if_none_match, c.if_modified_since}, c.etag, c.last_modified),
              c.not_modified)
        << c.label;
  }
}

// The two-digit year 94 must be read as 1994, and the form that names no zone must be taken as
// UTC, for all three to give the same number.
TEST(HttpDateTest, ReadsTheThreeFormsOfOneMoment) {
  for (const char* date : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                           "Sun Nov  6 08:49:37 1994"}) {
    EXPECT_EQ(ParseHttpDate(date), kChanged) << date;
  }
  // The empty date is tried here because IsNotModified returns before parsing one. The others lack
  // a time, name a day 32, or use another order.
  for (const char* bad : {"", "06 Nov 1994", "Sun, 32 Nov 1994 08:49:37 GMT", "1994-11-06"}) {
    EXPECT_EQ(ParseHttpDate(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace vorel::http
