/*
 * Checks the pool's order, queue limit, draining and parallel running. Promises and futures mark
 * the moments that matter, so no test depends on a sleep.
 */
#include "http/write_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace vorel::http {
namespace {

TEST(WritePoolTest, RunsJobsInTheOrderTheyCame) {
  std::mutex mu;
  std::vector<int> ran;
  {
    // One thread makes the order certain. The pool's scope ends before `ran` is read, as its
    // destructor waits for the jobs.
    WritePool pool(/*threads=*/1, /*max_waiting=*/16);
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(pool.TrySubmit([&, i] {
        std::lock_guard lock(mu);
        ran.push_back(i);
      }));
    }
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A job that runs holds no place in the queue; the ones waiting do.
TEST(WritePoolTest, RefusesJobsBeyondThoseThatMayWaitAndTakesThemAgainOnceThereIsRoom) {
  WritePool pool(/*threads=*/1, /*max_waiting=*/2);
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(pool.TrySubmit([&] {
    started.set_value();
    released.wait();
  }));
  // Once the first job has started it has left the queue, so both waiting places are free.
  started.get_future().wait();
  std::atomic<int> ran{0};
  EXPECT_TRUE(pool.TrySubmit([&] { ++ran; }));
  EXPECT_TRUE(pool.TrySubmit([&] { ++ran; }));
  // Were this job run, the total would be 102 and not 2.
  EXPECT_FALSE(pool.TrySubmit([&] { ran += 100; }));
  release.set_value();
  pool.Finish();
  EXPECT_EQ(ran.load(), 2);
}

TEST(WritePoolTest, FinishRunsWhatWaitsAndThenTakesNoMore) {
  std::atomic<int> ran{0};
  WritePool pool(/*threads=*/2, /*max_waiting=*/100);
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(pool.TrySubmit([&] { ++ran; }));
  pool.Finish();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_FALSE(pool.TrySubmit([&] { ++ran; }));
  pool.Finish();  // a second time is harmless
}

TEST(WritePoolTest, JobsRunOnThreadsBesideEachOther) {
  WritePool pool(/*threads=*/3, /*max_waiting=*/10);
  std::promise<void> all_started;
  std::atomic<int> started{0};
  std::atomic<int> met{0};
  std::shared_future<void> go = all_started.get_future().share();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.TrySubmit([&] {
      // The third job to start releases all. On a single thread the first two would time out in
      // turn and `met` would end at 1.
      if (++started == 3) all_started.set_value();
      // Ready only once all three run at once.
      if (go.wait_for(std::chrono::seconds(20)) == std::future_status::ready) ++met;
    }));
  }
  pool.Finish();
  EXPECT_EQ(met.load(), 3);
}

}  // namespace
}  // namespace vorel::http
