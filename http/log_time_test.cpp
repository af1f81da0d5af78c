/*
 * Checks both log forms on fixed times, then the cached forms against a pinned clock.
 */
#include "http/log_time.h"

#include <gtest/gtest.h>

#include "base/clock.h"

namespace vorel::http {
namespace {

// Takes the calendar year and a month counted from 1, and stores them as tm wants them: 2000 and
// 10 become 100 and 9. The weekday and the other fields stay zero.
std::tm TimeOf(int year, int month, int day, int hour, int minute, int second, long gmtoff) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_gmtoff = gmtoff;
  return t;
}

TEST(LogTimeTest, FormsOfTheAccessAndErrorLines) {
  const struct {
    const char* label;
    std::tm time;
    const char* access;
    const char* error;
  } cases[] = {
      {"west of UTC", TimeOf(2000, 10, 10, 13, 55, 36, -7 * 3600), "10/Oct/2000:13:55:36 -0700",
       "2000-10-10T13:55:36-07:00"},
      {"UTC", TimeOf(2024, 1, 2, 3, 4, 5, 0), "02/Jan/2024:03:04:05 +0000",
       "2024-01-02T03:04:05+00:00"},
      {"Taipei", TimeOf(2024, 12, 31, 23, 59, 59, 8 * 3600), "31/Dec/2024:23:59:59 +0800",
       "2024-12-31T23:59:59+08:00"},
      {"half an hour", TimeOf(2024, 6, 1, 0, 0, 0, 5 * 3600 + 1800), "01/Jun/2024:00:00:00 +0530",
       "2024-06-01T00:00:00+05:30"},
      {"west, with minutes", TimeOf(2024, 6, 1, 0, 0, 0, -(3 * 3600 + 1800)),
       "01/Jun/2024:00:00:00 -0330", "2024-06-01T00:00:00-03:30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatAccessLogTime(c.time), c.access) << c.label;
    EXPECT_EQ(FormatErrorLogTime(c.time), c.error) << c.label;
  }
}

// The cached text follows the clock: a second later is a new text.
TEST(LogTimeTest, NowFollowsTheClockFromSecondToSecond) {
  const std::int64_t moment = 1'000'000'000;
  // Going back to the first moment shows that the cache is remade for a different second, not just
  // for a later one.
  for (const std::int64_t at : {moment, moment + 1, moment}) {
    clock::SetForTesting(at);
    // The expected text goes through the same local time conversion, so the test holds in whatever
    // time zone it runs.
    EXPECT_EQ(AccessLogTimeNow(), FormatAccessLogTime(LocalTimeAt(at))) << at;
    EXPECT_EQ(ErrorLogTimeNow(), FormatErrorLogTime(LocalTimeAt(at))) << at;
  }
  clock::SetForTesting(std::nullopt);
}

}  // namespace
}  // namespace vorel::http
