/*
 * Exercises counters, gauges and histograms through families of its own, then the save figures
 * under a clock it sets. The families are globals whose cells keep their counts between tests, so
 * a test generally takes a reading first and checks the change from it.
 */
#include "base/tallies.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <thread>
#include <vector>

#include "base/board_tallies.h"
#include "base/clock.h"

namespace vorel::tallies {
namespace {

constexpr std::array<std::string_view, 2> kColours{"red", "blue"};
constexpr std::array<std::string_view, 3> kSizes{"small", "middle", "large"};
constexpr std::array<double, 3> kBounds{1, 2, 4};

// Two colours by three sizes make six series; the indices {1, 2}, blue and large, are series 1 * 3
// + 2 = 5.
const CounterFamily kTestCounts("test_counts_total", "Counts of the test",
                                {{"colour", kColours}, {"size", kSizes}});
const GaugeFamily kTestOpen("test_open", "Open in the test");
const HistogramFamily kTestValues("test_values", "Values of the test", kBounds,
                                  {{"colour", kColours}});

TEST(TalliesTest, CountsOfManyThreadsAddUpAtAReadAndTheirEndKeepsThem) {
  const std::uint64_t before = kTestCounts.Total({1, 2});
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 10000; ++i) kTestCounts.Add({1, 2});
    });
  }
  // The total is exact only after the joins, which put the threads' relaxed stores before the
  // read: 8 threads of 10000 adds make 80000.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kTestCounts.Total({1, 2}), before + 80000);
  // A thread after them takes a block they left, and adds to what it holds.
  std::thread([] { kTestCounts.Add({1, 2}, 5); }).join();
  EXPECT_EQ(kTestCounts.Total({1, 2}), before + 80005);
}

TEST(TalliesTest, EachSeriesIsItsLabelsValuesLastVaryingFastest) {
  const std::vector<std::uint64_t> before = kTestCounts.Totals();
  kTestCounts.Add({0, 1}, 3);
  const std::vector<std::uint64_t> after = kTestCounts.Totals();
  ASSERT_EQ(after.size(), 6u);
  for (std::size_t series = 0; series < after.size(); ++series) {
    // The indices {0, 1} are series 0 * 3 + 1 = 1, so the other five must not move.
    EXPECT_EQ(after[series] - before[series], series == 1 ? 3u : 0u) << series;
  }
  EXPECT_EQ(kTestCounts.LabelIndicesOf(1), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(kTestCounts.LabelIndicesOf(5), (std::vector<std::size_t>{1, 2}));
}

TEST(TalliesTest, AGaugeUpOnOneThreadAndDownOnAnotherComesBackToWhereItWas) {
  const std::int64_t before = kTestOpen.Value(0);
  std::thread([] { kTestOpen.Add({}, 3); }).join();
  EXPECT_EQ(kTestOpen.Value(0), before + 3);
  // The -3 need not land in the block that took the +3, so a single cell may wrap below zero; only
  // the sum over the blocks is the figure.
  std::thread([] { kTestOpen.Add({}, -3); }).join();
  kTestOpen.Add({}, -1);
  EXPECT_EQ(kTestOpen.Value(0), before - 1);
  kTestOpen.Add({}, 1);
}

TEST(TalliesTest, AValueGoesInTheFirstBucketWhoseBoundHoldsIt) {
  struct Case {
    double value;
    std::size_t first_bucket;  // the first (cumulative) bucket it shows in; 3: +Inf only
  };
  const Case cases[] = {{0.5, 0}, {1, 0}, {1.5, 1}, {2, 1}, {4, 2}, {4.01, 3}, {1e9, 3}};
  for (const Case& c : cases) {
    const HistogramFamily::Series before = kTestValues.Read(0);
    kTestValues.Observe({0}, c.value);
    const HistogramFamily::Series after = kTestValues.Read(0);
    ASSERT_EQ(after.buckets.size(), 4u);
    for (std::size_t b = 0; b < 4; ++b) {
      // One observation raises its own bucket and each later one: 1.5 changes buckets 1, 2 and 3
      // but not 0.
      EXPECT_EQ(after.buckets[b] - before.buckets[b], b >= c.first_bucket ? 1u : 0u)
          << c.value << " bucket " << b;
    }
    EXPECT_DOUBLE_EQ(after.sum - before.sum, c.value);
  }
  EXPECT_EQ(kTestValues.Read(1).buckets.back(), 0u);  // the other colour saw none
}

TEST(TalliesTest, TheLastHoursSavesAreThoseOfThisMinuteAndTheFiftyNineBefore) {
  // Keeps the start on a minute boundary, which the case at 59 minutes and 59 seconds depends on.
  constexpr std::int64_t kNoon = 1'800'000'000 / 60 * 60;
  const auto stored = static_cast<std::size_t>(SaveResult::kStored);
  const auto banned = static_cast<std::size_t>(SaveResult::kBanned);
  clock::SetForTesting(kNoon);
  const SaveFigures before = ReadSaveFigures();
  // Nothing else in this program saves at these times.
  ASSERT_EQ(before.last_hour[stored] + before.last_hour[banned], 0u);
  CountSave(SaveResult::kStored);
  clock::SetForTesting(kNoon + 30 * 60);
  CountSave(SaveResult::kBanned);
  CountSave(SaveResult::kStored);
  struct Case {
    const char* label;
    std::int64_t at;
    std::uint64_t stored, banned;  // in the last hour
  };
  // One save is stored at kNoon, and one stored and one banned 30 minutes later. At 59:59 the
  // minute of kNoon is the 59th before and still counts, giving 2 stored; a second later it is the
  // 60th and drops out, leaving 1.
  const Case cases[] = {
      {"half an hour on", kNoon + 30 * 60, 2, 1},
      {"59 minutes on", kNoon + 59 * 60 + 59, 2, 1},
      {"an hour on", kNoon + 60 * 60, 1, 1},
      {"two hours on", kNoon + 120 * 60, 0, 0},
  };
  for (const Case& c : cases) {
    clock::SetForTesting(c.at);
    const SaveFigures figures = ReadSaveFigures();
    // Totals do not age with the hour, so the change stays 2 even when the last hour is empty.
    EXPECT_EQ(figures.total[stored] - before.total[stored], 2u) << c.label;
    EXPECT_EQ(figures.last_hour[stored], c.stored) << c.label;
    EXPECT_EQ(figures.last_hour[banned], c.banned) << c.label;
  }
  clock::SetForTesting(std::nullopt);
}

}  // namespace
}  // namespace vorel::tallies
