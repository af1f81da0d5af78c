#include "db/shared_write_transaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/postgres_driver.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"
#include "base/settings.h"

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

// While the first work holds its transaction open, the others queue behind
// it and go into the next commit together (or join the first one):
// whichever commit holds them, a caller's failure, its own or the
// engine's, undoes its work alone and reaches it alone.
TEST_P(SharedWriteTransactionTest, AFailureAmongManyWorksOfOneCommitIsUndoneAlone) {
  constexpr int kOthers = 63;
  std::atomic<int> calling{0};
  std::atomic<int> own_failures{0}, engine_failures{0}, unseen{0};
  std::thread first([&] {
    RunInSharedWriteTransaction(connect_, [&](Connection& db) {
      Insert(db, "first");
      while (calling.load() < kOthers) std::this_thread::yield();
    });
  });
  std::vector<std::thread> others;
  for (int t = 0; t < kOthers; ++t) {
    others.emplace_back([&, t] {
      const std::string v = "w" + std::to_string(t);
      ++calling;
      try {
        RunInSharedWriteTransaction(connect_, [&](Connection& db) {
          Insert(db, v);
          if (t % 7 == 3) throw std::runtime_error("refused " + v);
          if (t % 7 == 5) {
            Recordset rs;  // v NOT NULL: the engine refuses the second row
            rs.Open("INSERT INTO t (v) VALUES (NULL)", db, CursorType::kStatic,
                    LockType::kOptimistic);
          }
          Insert(db, v + "b");
        });
        if (Count("v = '" + v + "b'") != 1) ++unseen;
      } catch (const DatabaseError&) {
        if (t % 7 == 5) ++engine_failures;
      } catch (const std::runtime_error& e) {
        if (std::string(e.what()) == "refused " + v) ++own_failures;
      }
    });
  }
  first.join();
  for (auto& t : others) t.join();
  EXPECT_EQ(own_failures.load(), 9);
  EXPECT_EQ(engine_failures.load(), 9);
  EXPECT_EQ(unseen.load(), 0);
  EXPECT_EQ(Count("v = 'first'"), 1);
  // 45 callers stored two rows each; the 18 that failed, none.
  EXPECT_EQ(Count(), 1 + 2 * 45);
  EXPECT_EQ(Count("v = 'w3' OR v = 'w5' OR v = 'w3b' OR v = 'w5b'"), 0);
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

// On a database server, the works of one commit behind a lock that another
// tool holds (LOCK TABLE): the first waits for it until the server gives up
// (the statement timeout, or a lock timeout of the server's own settings),
// and those that queued behind it meanwhile are told the same at once,
// unrun, rather than each waiting as long again in turn.
class SharedWriteServerTest : public SharedWriteTransactionTest {
 protected:
  void TearDown() override {
    settings::Clear(kStatementTimeoutSetting);
    SharedWriteTransactionTest::TearDown();
  }
};

TEST_P(SharedWriteServerTest, WorksQueuedBehindOneTheServerGaveUpOnAreToldTheSameUnrun) {
  const struct {
    const char* label;
    std::string connect_string;
    const char* statement_timeout;
    const char* sqlstate;
  } cases[] = {
      {"the statement timeout", connect_, "2000", "57014"},
      // (The test's boards are schemas, named in the data source's options.)
      {"the server's lock timeout", connect_.substr(0, connect_.size() - 1) + " -c lock_timeout=2000'",
       "20000", "55P03"},
  };
  Connection other_tool;
  other_tool.Open(connect_);
  other_tool.Execute("CREATE TABLE u (v TEXT)");
  for (const auto& c : cases) {
    settings::Set(kStatementTimeoutSetting, c.statement_timeout);
    ConnectionPool::Instance().CloseIdle();
    other_tool.Execute("BEGIN");
    other_tool.Execute("LOCK TABLE t");
    std::exception_ptr first_error;
    std::thread first([&] {
      try {
        RunInSharedWriteTransaction(c.connect_string, [](Connection& db) { Insert(db, "first"); });
      } catch (...) {
        first_error = std::current_exception();
      }
    });
    // Once the first waits for the lock, more works queue behind it, on a
    // table nobody holds.
    Connection watcher;
    watcher.Open(connect_);
    for (int polls = 0; polls < 2000; ++polls) {
      Recordset rs;
      rs.Open("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = to_regclass('t')",
              watcher, CursorType::kKeyset, LockType::kReadOnly);
      if (rs.Fields(0).value().AsInteger() > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::atomic<int> ran_behind{0};
    std::vector<std::exception_ptr> errors(3);
    std::vector<std::thread> behind;
    for (std::exception_ptr& error : errors) {
      behind.emplace_back([&] {
        try {
          RunInSharedWriteTransaction(c.connect_string, [&](Connection& db) {
            ++ran_behind;
            db.Execute("INSERT INTO u (v) VALUES ('behind')");
          });
        } catch (...) {
          error = std::current_exception();
        }
      });
    }
    first.join();
    for (std::thread& t : behind) t.join();
    other_tool.Execute("ROLLBACK");
    errors.push_back(first_error);
    for (const std::exception_ptr& error : errors) {
      try {
        ASSERT_TRUE(error) << c.label;
        std::rethrow_exception(error);
      } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::kUnavailable) << c.label << " " << e.detail();
        EXPECT_NE(e.detail().find(c.sqlstate), std::string::npos) << c.label << " " << e.detail();
      }
    }
    EXPECT_EQ(ran_behind.load(), 0) << c.label;
  }
  EXPECT_EQ(Count(), 0);
}

// The embedded engine's file as the writers leave it.
class SharedWriteFileTest : public SharedWriteTransactionTest {
 protected:
  std::uintmax_t LogBytes() const {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(board_.target() + "-wal", error);
    return error ? 0 : bytes;
  }
};

// The writers' commits leave their checkpoints for after their callers are
// answered, beside the next commit, which keeps the log from starting over;
// it must still stay bounded while writers keep committing.
TEST_P(SharedWriteFileTest, TheLogStaysBoundedWhileWritersKeepCommitting) {
  constexpr int kThreads = 8;
  constexpr int kEach = 1000;
  // A row fills a page of its own: 8,000 pages written in all.
  const std::string filler(4000, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        RunInSharedWriteTransaction(connect_, [&](Connection& db) {
          Insert(db, std::to_string(t) + "-" + std::to_string(i) + filler);
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(Count(), kThreads * kEach);
  // Once checkpointed whole the log is written again from its start: it
  // stays near the 4,000 frames at which a checkpoint is made in the commit.
  EXPECT_LT(LogBytes(), 6000u * (4096 + 24));
}

// Writes one after another keep no connection between them: a database
// made afresh at the same place gets the next write, not the file that was
// there before.
TEST_P(SharedWriteFileTest, AWriteAfterTheFileWasMadeAfreshGoesToTheNewFile) {
  RunInSharedWriteTransaction(connect_, [&](Connection& db) { Insert(db, "old"); });
  ConnectionPool::Instance().CloseIdle();
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(board_.target() + suffix);
  }
  SetUp();
  RunInSharedWriteTransaction(connect_, [&](Connection& db) { Insert(db, "new"); });
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Count("v = 'new'"), 1);
}

// A work's savepoint goes out with its first statement and its release
// with the commit: a commit of a work of one statement is three round trips
// (the transaction begun with the writers' lock, the statement, the
// commit), and each more statement adds one. A work that fails is still
// undone alone.
TEST_P(SharedWriteServerTest, AWorkOfOneStatementCostsOneRoundTrip) {
  const struct {
    const char* label;
    int statements;
    std::int64_t round_trips;
  } cases[] = {{"a work of one statement", 1, 3}, {"a work of three statements", 3, 5}};
  // The statement is prepared once, on the connection the writers keep.
  RunInSharedWriteTransaction(connect_, [&](Connection& db) { Insert(db, "first"); });
  for (const auto& c : cases) {
    const std::int64_t before = ServerRoundTrips();
    RunInSharedWriteTransaction(connect_, [&](Connection& db) {
      for (int i = 0; i < c.statements; ++i) Insert(db, "w");
    });
    EXPECT_EQ(ServerRoundTrips() - before, c.round_trips) << c.label;
  }
  EXPECT_THROW(RunInSharedWriteTransaction(connect_,
                                           [&](Connection& db) {
                                             Insert(db, "undone");
                                             db.Execute("SELECT no_such_column FROM t");
                                           }),
               DatabaseError);
  RunInSharedWriteTransaction(connect_, [&](Connection& db) { Insert(db, "after"); });
  EXPECT_EQ(Count("v = 'undone'"), 0);
  EXPECT_EQ(Count("v = 'after'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedWriteFileTest, ::testing::Values(Dialect::kSqlite),
                         testing::EngineName);

INSTANTIATE_TEST_SUITE_P(Engines, SharedWriteServerTest, ::testing::Values(Dialect::kPostgres),
                         testing::EngineName);

INSTANTIATE_TEST_SUITE_P(Engines, SharedWriteTransactionTest,
                         ::testing::ValuesIn(testing::kEngines), testing::EngineName);

}  // namespace
}  // namespace vorel::db
