#include "base/arrival_cache.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vorel {
namespace {

// A cache over a counter that stands for shared state: each read returns
// the state as it is then, so a kept read shows the state it found.
class ArrivalCacheTest : public ::testing::Test {
 protected:
  int Get(const std::string& key, ReadReuse reuse) {
    return cache_.Get(key, reuse, [this] {
      ++reads_;
      return state_;
    });
  }

  ArrivalCache<std::string, int> cache_;
  int state_ = 1;
  int reads_ = 0;
};

TEST_F(ArrivalCacheTest, AReadServesTheRequestsThatArrivedBeforeItBegan) {
  // Requests 1 to 3 taken in; request 1's read begins after all three.
  EXPECT_EQ(Get("board", {.answering = 1, .arrived_last = 3}), 1);
  state_ = 2;
  EXPECT_EQ(Get("board", {.answering = 2, .arrived_last = 3}), 1);
  EXPECT_EQ(Get("board", {.answering = 3, .arrived_last = 4}), 1);
  EXPECT_EQ(reads_, 1);
  // Request 4 arrived after that read began, so perhaps after the change.
  EXPECT_EQ(Get("board", {.answering = 4, .arrived_last = 4}), 2);
  EXPECT_EQ(reads_, 2);
}

TEST_F(ArrivalCacheTest, ReadsAfreshWhenTheKeptReadCannotServe) {
  struct Case {
    const char* label;
    std::string key;
    ReadReuse reuse;
  } cases[] = {
      {"another key", "other board", {.answering = 1, .arrived_last = 5}},
      {"no request", "board", {}},
  };
  for (const Case& c : cases) {
    cache_ = {};
    state_ = 1;
    reads_ = 0;
    Get("board", {.answering = 1, .arrived_last = 5});
    state_ = 2;
    EXPECT_EQ(Get(c.key, c.reuse), 2) << c.label;
    EXPECT_EQ(reads_, 2) << c.label;
  }
}

TEST_F(ArrivalCacheTest, AReadForNoRequestIsKeptForNoOne) {
  EXPECT_EQ(Get("board", {.answering = 0, .arrived_last = 5}), 1);
  state_ = 2;
  EXPECT_EQ(Get("board", {.answering = 1, .arrived_last = 5}), 2);
  EXPECT_EQ(reads_, 2);
}

TEST_F(ArrivalCacheTest, AFailedReadLeavesNothingKept) {
  Get("board", {.answering = 1, .arrived_last = 5});
  EXPECT_THROW(cache_.Get("board", {.answering = 6, .arrived_last = 6},
                          []() -> int { throw std::runtime_error("no answer"); }),
               std::runtime_error);
  state_ = 2;
  // The first read could serve this request, but the failed one replaced it.
  EXPECT_EQ(Get("board", {.answering = 2, .arrived_last = 6}), 2);
}

}  // namespace
}  // namespace vorel
