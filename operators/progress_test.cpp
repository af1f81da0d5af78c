// The progress line: its text, and that it is drawn with a carriage return
// and erased only where drawing was asked for.
#include "operators/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vorel::operators {
namespace {

TEST(ProgressTest, LineTellsCountRateAndTimeLeft) {
  struct Case {
    const char* label;
    std::int64_t done, total;
    double seconds;
    const char* line;
  } cases[] = {
      {"total known", 120000, 1000000, 3.0,
       "import: 120,000 of 1,000,000 entries, 40,000/s, 0:22 left"},
      {"total unknown", 5, 0, 2.0, "import: 5 entries, 3/s"},
      {"not started", 0, 10, 0.0, "import: 0 of 10 entries"},
      {"an hour left", 1, 3601, 1.0, "import: 1 of 3,601 entries, 1/s, 1:00:00 left"},
      {"past an estimate", 12, 10, 1.0, "import: 12 of 10 entries, 12/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Progress::Line("import", "entries", c.done, c.total, c.seconds), c.line) << c.label;
  }
}

// The clock the drawing test moves by hand.
Progress::Clock::time_point fake_now{};
Progress::Clock::time_point FakeNow() { return fake_now; }

TEST(ProgressTest, DrawsWithCarriageReturnAndErasesWhenDone) {
  std::ostringstream out;
  {
    Progress progress("export", "entries", 10, &out, true, &FakeNow);
    progress.Advance(3);  // short work draws nothing
    EXPECT_EQ(out.str(), "");
    fake_now += std::chrono::seconds(1);
    progress.Advance(0);
    const std::string drawn = out.str();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, "\rexport: 3 of 10 entries, 3/s, 0:02 left");
    EXPECT_EQ(drawn.find('\n'), std::string::npos);
    fake_now += std::chrono::milliseconds(100);
    progress.Advance(1);  // too soon after the last drawing to draw again
    EXPECT_EQ(out.str(), drawn);
    fake_now += std::chrono::milliseconds(200);
    progress.Advance(1);  // drawn again once its time has come
    EXPECT_EQ(out.str(), drawn + "\rexport: 5 of 10 entries, 4/s, 0:01 left");
  }
  const std::string all = out.str();
  EXPECT_EQ(all.find('\n'), std::string::npos);
  EXPECT_EQ(all.back(), '\r');  // the line was blanked and the cursor put back
}

TEST(ProgressTest, DrawsNothingWhereNotAsked) {
  std::ostringstream out;
  {
    Progress progress("export", "entries", 10, &out, false);
    progress.Advance(5);
    progress.Finish();
  }
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace vorel::operators
