#include "store/listing_anchors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "db/database_error.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/test_database.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

class ListingAnchorsTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStride = 16;

  void SetUp() override {
    anchors_.Configure(kStride, kStride);
    Transaction transaction(board_.connection());
    for (int i = 0; i < 400; ++i) {
      board_.Place("ann", "a@x", std::to_string(999999 - i), 0, 0, 1);
    }
    transaction.Commit();
  }
  void TearDown() override {
    anchors_.SetBuildObserver(nullptr);
    anchors_.Configure(ListingAnchors::kDefaultStride, ListingAnchors::kDefaultStride);
  }

  // The IDs of `count` entries from position `skipped`, read through the
  // anchors in a read transaction of the connection's own.
  std::string PageIds(db::Connection& db, std::int64_t skipped, std::int64_t count) {
    db.BeginReadTrans();
    std::string ids;
    {
      db::Recordset rows;
      anchors_.OpenPage(db, ReadTableVersion(db), skipped, count, rows);
      for (; !rows.Eof(); rows.MoveNext()) ids += rows.Fields(0).value().ToText() + " ";
    }
    db.CommitTrans();
    return ids;
  }
  // The same read from the top of the listing.
  std::string ExpectedIds(std::int64_t skipped, std::int64_t count) {
    db::Recordset rows;
    OpenForReading(rows, kSelectPageEntries, board_.connection(), {Value(count), Value(skipped)});
    std::string ids;
    for (; !rows.Eof(); rows.MoveNext()) ids += rows.Fields(0).value().ToText() + " ";
    return ids;
  }

  ListingAnchors& anchors_ = ListingAnchors::Instance();
  testing::TestDatabase board_;
};

// Threads that find the anchors stale at once walk the index once: the
// first walks while the others wait for it, then all read from its anchors.
TEST_F(ListingAnchorsTest, ThreadsFindingTheAnchorsStaleTogetherWalkTheIndexOnce) {
  constexpr int kThreads = 8;
  // The walker goes on once every other thread waits for it, or (were each
  // thread to walk for itself) once all of them are about to walk.
  std::atomic<int> walking{0};
  anchors_.SetBuildObserver([&] {
    ++walking;
    while (walking.load() < kThreads && anchors_.waiting() < kThreads - 1) {
      std::this_thread::yield();
    }
  });
  const std::int64_t before = anchors_.builds();
  std::vector<std::string> pages(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      db::Connection db;
      db.Open(board_.connect_string());
      pages[static_cast<std::size_t>(t)] = PageIds(db, 100 + 30 * t, 31);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(anchors_.builds() - before, 1);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(pages[static_cast<std::size_t>(t)], ExpectedIds(100 + 30 * t, 31)) << "thread " << t;
  }
}

// A walk that fails hands the work on: one of the threads that waited for
// it walks instead, and the failure reaches only the thread it befell.
TEST_F(ListingAnchorsTest, AFailedWalkLeavesTheWaitingThreadsToWalkOnce) {
  constexpr int kThreads = 4;
  std::atomic<int> walks{0};
  anchors_.SetBuildObserver([&] {
    if (++walks > 1) return;
    while (anchors_.waiting() < kThreads - 1) std::this_thread::yield();
    throw db::DatabaseError("The walk failed.");
  });
  const std::int64_t before = anchors_.builds();
  std::vector<std::string> pages(kThreads);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      db::Connection db;
      db.Open(board_.connect_string());
      try {
        pages[static_cast<std::size_t>(t)] = PageIds(db, 200, 31);
      } catch (const db::DatabaseError&) {
        ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 1);
  EXPECT_EQ(walks.load(), 2);
  EXPECT_EQ(anchors_.builds() - before, 1);
  int served = 0;
  for (const std::string& page : pages) {
    if (page.empty()) continue;
    EXPECT_EQ(page, ExpectedIds(200, 31));
    ++served;
  }
  EXPECT_EQ(served, kThreads - 1);
}

}  // namespace
}  // namespace vorel::store
