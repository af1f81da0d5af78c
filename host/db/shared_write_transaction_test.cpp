#include "host/db/shared_write_transaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/db/connection.h"
#include "host/db/connection_pool.h"
#include "host/db/database_error.h"
#include "host/db/recordset.h"
#include "host/testing/test_databases.h"

namespace vorel::db {
namespace {

class SharedWriteTransactionTest : public ::testing::TestWithParam<Dialect> {
 protected:
  void SetUp() override {
    Connection db;
    db.Open(connect_);
    db.Execute("CREATE TABLE t (id " + std::string(testing::AutoNumberedKey(GetParam())) +
               ", v TEXT NOT NULL)");
  }
  void TearDown() override { ConnectionPool::Instance().CloseIdle(); }

  static void Insert(Connection& db, const std::string& v) {
    Recordset rs;
    rs.Open("INSERT INTO t (v) VALUES (?)", db, CursorType::kStatic, LockType::kOptimistic, -1,
            {Value(v)});
  }
  // What a new connection sees now.
  std::int64_t Count(const std::string& where = "1 = 1") {
    Connection db;
    db.Open(connect_);
    Recordset rs;
    rs.Open("SELECT count(*) FROM t WHERE " + where, db, CursorType::kKeyset, LockType::kReadOnly);
    return rs.Fields(0).value().AsInteger();
  }

  vorel::testing::FreshDatabase board_{GetParam()};
  const std::string connect_ = board_.connect_string();
};

TEST_P(SharedWriteTransactionTest, EachCallersWorkIsDurableWhenItReturnsAndFailuresStandAlone) {
  constexpr int kThreads = 16;
  constexpr int kEach = 40;
  std::atomic<int> refused{0}, unseen{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string v = std::to_string(t) + "-" + std::to_string(i);
        const bool fail = i % 5 == 0;
        try {
          RunInSharedWriteTransaction(connect_, [&](Connection& db) {
            Insert(db, v);
            if (fail) throw std::runtime_error("refused");
            Insert(db, v + "b");
          });
          if (Count("v = '" + v + "b'") != 1) ++unseen;  // visible once returned
        } catch (const std::runtime_error& e) {
          if (fail && std::string(e.what()) == "refused") ++refused;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(unseen.load(), 0);
  EXPECT_EQ(refused.load(), kThreads * kEach / 5);
  // A refused caller's first insert was undone with it; everyone else's stayed.
  EXPECT_EQ(Count(), 2 * (kThreads * kEach - refused.load()));
}

TEST_P(SharedWriteTransactionTest, AFailedOpenReachesTheCaller) {
  EXPECT_THROW(RunInSharedWriteTransaction("Provider=Nothing; Data Source=x", [](Connection&) {}),
               DatabaseError);
  EXPECT_THROW(RunInSharedWriteTransaction(connect_,
                                           [](Connection& db) {
                                             Insert(db, "x");
                                             Recordset rs;
                                             rs.Open("INSERT INTO t (v) VALUES (NULL)", db,
                                                     CursorType::kStatic, LockType::kOptimistic);
                                           }),
               DatabaseError);
  EXPECT_EQ(Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedWriteTransactionTest,
                         ::testing::ValuesIn(testing::kEngines), testing::EngineName);

}  // namespace
}  // namespace vorel::db
