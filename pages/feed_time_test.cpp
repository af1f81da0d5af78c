/*
 * Checks FeedTime against zones with fixed and with seasonal offsets, the date forms it reads and
 * the values it refuses. The time zone is process-wide state, so the fixture saves TZ before a
 * test and the teardown restores it. Each case sets its own zone before it calls FeedTime.
 */
#include "pages/feed_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vorel::pages {
namespace {

// Sets the process's time zone for one test and puts the old one back.
class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, since a later setenv may invalidate the pointer getenv returned.
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    // A variable that was absent before the test has to be removed again, not set to some value.
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  static void Use(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Zones as POSIX rules, so no zone database is needed.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

TEST_F(ZoneTest, AnEntrysLocalTimeCarriesTheOffsetItsZoneHadThen) {
  struct Case {
    const char* zone;
    const char* adddate;
    std::optional<std::string> expected;
  };
  // POSIX zone strings count hours west of UTC, so CST-8 lies eight hours east and gives +08:00.
  // The two New York dates differ only in month: January falls in standard time, July in daylight
  // time.
  const Case cases[] = {
      {"CST-8", "2026-03-01 14:05:09", "2026-03-01T14:05:09+08:00"},
      {"UTC0", "2001-09-09 01:46:40", "2001-09-09T01:46:40+00:00"},
      {kNewYork, "2026-01-15 08:00:00", "2026-01-15T08:00:00-05:00"},
      {kNewYork, "2026-07-15 08:00:00", "2026-07-15T08:00:00-04:00"},
      {"IST-5:30", "2026-07-15 08:00:00", "2026-07-15T08:00:00+05:30"},
      {"CST-8", "03/01/26 14:05:09", "2026-03-01T14:05:09+08:00"},
      {"CST-8", "03/01/2026 14:05:09", "2026-03-01T14:05:09+08:00"},
      {"UTC0", "2026-02-30 08:00:00", std::nullopt},
      {"UTC0", "2026-07-15T08:00:00", std::nullopt},
      {"UTC0", "", std::nullopt},
      {"UTC0", "yesterday", std::nullopt},
      {"UTC0", "2026-07-15 08:00:00 trailing", std::nullopt},
  };
  for (const Case& c : cases) {
    Use(c.zone);
    EXPECT_EQ(FeedTime(Value(c.adddate)), c.expected) << c.zone << " " << c.adddate;
  }
  EXPECT_EQ(FeedTime(Value::Null()), std::nullopt);
}

}  // namespace
}  // namespace vorel::pages
