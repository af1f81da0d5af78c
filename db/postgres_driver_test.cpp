#include "db/postgres_driver.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "base/settings.h"
#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "db/testing/postgres_server.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

// What only the database server has: its connection strings, lost
// connections, the writers' lock, the session's settings.
class PostgresDriverTest : public ::testing::TestWithParam<Dialect> {
 protected:
  void TearDown() override {
    ConnectionPool::Instance().CloseIdle();
    settings::Clear(kStatementTimeoutSetting);
  }

  static Value ScalarOf(Connection& db, std::string_view sql, std::vector<Value> params = {}) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kKeyset, LockType::kReadOnly, -1, std::move(params));
    return rs.Fields(0).value();
  }
  static void Run(Connection& db, std::string_view sql) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kStatic, LockType::kOptimistic);
  }

  testing::FreshDatabase board_{GetParam()};
  const unsigned short port_ = testing::PostgresServer::Shared().port();
};

TEST_P(PostgresDriverTest, TheLocationNamesTheDatabaseWithoutThePassword) {
  struct Case {
    const char* label;
    const char* data_source;
    const char* location;
  } cases[] = {
      {"keywords", "host=db1 port=5433 dbname=board user=vorel password=sekrit",
       "postgresql:user=vorel dbname=board host=db1 port=5433"},
      {"a URI with two hosts",
       "postgresql://vorel:sekrit@db1,db2/board?target_session_attrs=read-write",
       "postgresql:user=vorel dbname=board host=db1,db2 port=, target_session_attrs=read-write"},
      {"a quoted value", "dbname=board password='se kr;it'", "postgresql:dbname=board"},
      {"empty: libpq's defaults", "", "postgresql:"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PostgresLocation(c.data_source), c.location) << c.label;
  }
  try {
    PostgresLocation("host=db1 password='sekrit");
    ADD_FAILURE() << "an unclosed quote was read";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "The database connection string is not valid.");
    EXPECT_EQ(std::string(e.detail()).find("sekrit"), std::string::npos) << e.detail();
  }
}

TEST_P(PostgresDriverTest, AFailedConnectionSaysWhyButNotThePassword) {
  struct Case {
    const char* label;
    std::string data_source;
    const char* why;
  } cases[] = {
      {"nobody listens", "host=127.0.0.1 port=1 user=vorel password=sekrit", "refused"},
      {"no such database",
       "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=nosuch user=vorel password=sekrit",
       "nosuch"},
  };
  for (const Case& c : cases) {
    Connection db;
    try {
      db.Open("Provider=PostgreSQL; Data Source=" + c.data_source);
      ADD_FAILURE() << c.label << ": opened";
    } catch (const DatabaseError& e) {
      EXPECT_STREQ(e.what(), "The database could not be opened.") << c.label;
      EXPECT_NE(e.detail().find(c.why), std::string::npos) << c.label << ": " << e.detail();
      EXPECT_EQ(e.detail().find("sekrit"), std::string::npos) << c.label << ": " << e.detail();
    }
    EXPECT_FALSE(db.IsOpen()) << c.label;
  }
}

TEST_P(PostgresDriverTest, EachConnectionSpeaksUtf8WithAStatementTimeout) {
  Connection db;
  db.Open(board_.connect_string());
  EXPECT_EQ(db.dialect(), Dialect::kPostgres);
  EXPECT_EQ(ScalarOf(db, "SHOW client_encoding").ToText(), "UTF8");
  EXPECT_EQ(ScalarOf(db, "SHOW statement_timeout").ToText(), "5s");
  EXPECT_EQ(ScalarOf(db, "SELECT ? || '留言'", {Value("版")}).ToText(), "版留言");
  db.Close();
  ConnectionPool::Instance().CloseIdle();

  settings::Set(kStatementTimeoutSetting, "50");
  db.Open(board_.connect_string());
  EXPECT_EQ(ScalarOf(db, "SHOW statement_timeout").ToText(), "50ms");
  try {
    ScalarOf(db, "SELECT pg_sleep(10)");
    ADD_FAILURE() << "ran past the timeout";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "The database is busy; please try again.");
    EXPECT_NE(e.detail().find("57014"), std::string::npos) << e.detail();
  }
  EXPECT_EQ(ScalarOf(db, "SELECT 1").ToInteger(), 1) << "the connection goes on";

  // Lifted for one transaction, and back after it.
  db.BeginTrans();
  db.driver().LiftStatementTimeoutForTransaction();
  EXPECT_EQ(ScalarOf(db, "SELECT 7 FROM pg_sleep(0.2)").ToInteger(), 7);
  db.CommitTrans();
  EXPECT_EQ(ScalarOf(db, "SHOW statement_timeout").ToText(), "50ms");
  EXPECT_THROW(ScalarOf(db, "SELECT pg_sleep(10)"), DatabaseError);
}

TEST_P(PostgresDriverTest, AnEmptyDataSourceTakesLibpqsDefaults) {
  ::setenv("PGHOST", "127.0.0.1", 1);
  ::setenv("PGPORT", std::to_string(port_).c_str(), 1);
  ::setenv("PGUSER", "vorel", 1);
  ::setenv("PGDATABASE", "vorel", 1);
  Connection db;
  db.Open("Provider=PostgreSQL; Data Source=");
  EXPECT_EQ(ScalarOf(db, "SELECT current_database() || ' ' || current_user").ToText(),
            "vorel vorel");
  db.Close();
  Connection uri;
  uri.Open("Provider=PostgreSQL; Data Source=postgresql://vorel@127.0.0.1:" +
           std::to_string(port_) + "/vorel?target_session_attrs=read-write");
  EXPECT_EQ(ScalarOf(uri, "SELECT current_database()").ToText(), "vorel");
  for (const char* name : {"PGHOST", "PGPORT", "PGUSER", "PGDATABASE"}) ::unsetenv(name);
}

Value BackendOf(Connection& db) {
  Recordset rs;
  rs.Open("SELECT pg_backend_pid()", db, CursorType::kKeyset, LockType::kReadOnly);
  return rs.Fields(0).value();
}

// Ends a server process from another connection, and waits until it is gone.
void EndBackend(const Value& pid, Connection& other) {
  Recordset ended;
  ended.Open("SELECT pg_terminate_backend(?, 10000)", other, CursorType::kKeyset,
             LockType::kReadOnly, -1, {pid});
  ASSERT_EQ(ended.Fields(0).value().ToInteger(), 1);
}

TEST_P(PostgresDriverTest, AConnectionLostIsNotPooledNorHandedOutAgain) {
  Connection other;
  other.Open(board_.connect_string() + " application_name=other");
  std::string location;
  {
    Connection db;
    db.Open(board_.connect_string());
    location = db.location();
    EndBackend(BackendOf(db), other);
  }
  EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), 0u) << "lost while in use";

  // Lost while it sits in the pool: found out before anything is sent on it.
  Value pid;
  {
    Connection db;
    db.Open(board_.connect_string());
    pid = BackendOf(db);
  }
  ASSERT_EQ(ConnectionPool::Instance().IdleCount(location), 1u);
  EndBackend(pid, other);
  Connection db;
  db.Open(board_.connect_string());
  EXPECT_EQ(ScalarOf(db, "SELECT 1").ToInteger(), 1);
  EXPECT_NE(BackendOf(db), pid);
}

TEST_P(PostgresDriverTest, AStatementOnALostConnectionFailsAndItIsNotPooled) {
  Connection other;
  other.Open(board_.connect_string() + " application_name=other");
  Connection db;
  db.Open(board_.connect_string());
  const std::string location = db.location();
  db.BeginTrans();
  EndBackend(BackendOf(db), other);
  EXPECT_THROW(ScalarOf(db, "SELECT 1"), DatabaseError);
  EXPECT_THROW(db.CommitTrans(), DatabaseError);
  db.Close();
  EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), 0u);
}

// A writer in another process (here: a connection past this process's
// writer queue) waits for the advisory lock, then reads what the first
// writer committed.
TEST_P(PostgresDriverTest, WritersTakeTurnsOnTheAdvisoryLock) {
  Connection first;
  first.Open(board_.connect_string());
  Run(first, "CREATE TABLE t (x INTEGER)");
  first.BeginTrans();
  Run(first, "INSERT INTO t VALUES (1)");

  Connection second;
  second.Open(board_.connect_string() + " application_name=second");
  Connection watcher;
  watcher.Open(board_.connect_string() + " application_name=watcher");
  std::atomic<std::int64_t> seen{-1};
  std::thread writer([&] {
    second.driver().BeginImmediate();
    seen = ScalarOf(second, "SELECT count(*) FROM t").AsInteger();
    second.driver().Commit();
  });
  // Until the second writer is seen waiting for the lock (no time limit).
  while (ScalarOf(watcher,
                  "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                  "WHERE l.locktype = 'advisory' AND NOT l.granted AND a.application_name = "
                  "'second'")
             .AsInteger() == 0) {
    std::this_thread::yield();
  }
  EXPECT_EQ(seen.load(), -1);
  first.CommitTrans();
  writer.join();
  EXPECT_EQ(seen.load(), 1);
}

TEST_P(PostgresDriverTest, ACommitOfAFailedTransactionIsAnError) {
  Connection db;
  db.Open(board_.connect_string());
  Run(db, "CREATE TABLE t (x INTEGER NOT NULL)");
  db.BeginTrans();
  EXPECT_THROW(Run(db, "INSERT INTO t VALUES (NULL)"), DatabaseError);
  EXPECT_THROW(db.CommitTrans(), DatabaseError);
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(ScalarOf(db, "SELECT count(*) FROM t").ToInteger(), 0);
}

// What a failure means for the board: the database can't do it for now
// (the visitor may try again shortly) or it failed.
TEST_P(PostgresDriverTest, EachFailureIsKnownAsUnavailableOrAsAFailure) {
  using Kind = DatabaseError::Kind;
  struct Case {
    const char* label;
    std::function<void(Connection& db, Connection& other)> fail;
    Kind kind;
    const char* detail;
    bool pooled;  // the test's connection goes on being used
  } cases[] = {
      {"no server there",
       [](Connection&, Connection&) {
         Connection none;
         none.Open("Provider=PostgreSQL; Data Source=host=127.0.0.1 port=1 user=vorel");
       },
       Kind::kUnavailable, "refused", true},
      {"a statement timed out",
       [](Connection& db, Connection&) { ScalarOf(db, "SELECT pg_sleep(10)"); }, Kind::kUnavailable,
       "57014", true},
      {"a server that takes no writes",
       [](Connection& db, Connection&) {
         db.Execute("SET default_transaction_read_only = on");
         Run(db, "CREATE TABLE t (x INTEGER)");
       },
       Kind::kUnavailable, "25006", true},
      {"the session ended by the administrator",
       [](Connection& db, Connection& other) {
         EndBackend(BackendOf(db), other);
         ScalarOf(db, "SELECT 1");
       },
       Kind::kUnavailable, "postgresql: ", false},
      {"a server that says nothing",
       [](Connection& db, Connection&) {
         const pid_t backend = static_cast<pid_t>(*BackendOf(db).ToInteger());
         ::kill(backend, SIGSTOP);
         struct Resume {
           pid_t pid;
           ~Resume() { ::kill(pid, SIGCONT); }
         } resume{backend};
         ScalarOf(db, "SELECT 1");
       },
       Kind::kUnavailable, "no answer from the server within 2050 ms", false},
      {"a statement that is wrong", [](Connection& db, Connection&) { Run(db, "SELEKT 1"); },
       Kind::kFailure, "42601", true},
  };
  settings::Set(kStatementTimeoutSetting, "50");
  for (const Case& c : cases) {
    Connection other;
    other.Open(board_.connect_string() + " application_name=other");
    Connection db;
    db.Open(board_.connect_string());
    const std::string location = db.location();
    try {
      c.fail(db, other);
      ADD_FAILURE() << c.label << ": no failure";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.label << ": " << e.detail();
      EXPECT_NE(e.detail().find(c.detail), std::string::npos) << c.label << ": " << e.detail();
    }
    db.Close();
    EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), c.pooled ? 1u : 0u) << c.label;
    ConnectionPool::Instance().CloseIdle();
  }
}

// Fills the table t with `rows` rows: X from 1, and PAD of `pad_bytes`
// characters (a multiple of 32).
void FillRows(Connection& db, int rows, int pad_bytes) {
  Recordset fill;
  fill.Open(
      "CREATE TABLE t AS SELECT x::bigint AS X, repeat(md5(x::text), ?::int / 32) AS PAD "
      "FROM generate_series(1, ?::int) AS x",
      db, CursorType::kStatic, LockType::kOptimistic, -1, {Value(pad_bytes), Value(rows)});
}

// The process's peak resident memory since the last ResetPeakMemory, in KiB.
std::int64_t PeakMemoryKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6));
  }
  return -1;
}

bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// AddressSanitizer keeps freed blocks aside (its quarantine, 256 MiB) and
// adds its shadow, so a process's peak memory says nothing of what it holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakMemoryTellsWhatIsHeld = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMemoryTellsWhatIsHeld = false;
#else
constexpr bool kPeakMemoryTellsWhatIsHeld = true;
#endif
#else
constexpr bool kPeakMemoryTellsWhatIsHeld = true;
#endif

// A pass over a table far larger than a batch holds about a batch: the
// process's peak memory grows by a small part of the rows' size, not by
// all of them.
TEST_P(PostgresDriverTest, AForwardOnlyReadOfAGreatManyRowsHoldsABatchAtATime) {
  if (!kPeakMemoryTellsWhatIsHeld) GTEST_SKIP() << "peak memory under AddressSanitizer";
  constexpr int kRows = 200000;
  constexpr int kPadBytes = 2048;
  constexpr std::int64_t kResultKib = std::int64_t{kRows} * kPadBytes / 1024;  // 400 MiB
  Connection db;
  db.Open(board_.connect_string());
  FillRows(db, kRows, kPadBytes);
  db.BeginReadTrans();
  Recordset rs;
  if (!ResetPeakMemory()) GTEST_SKIP() << "the kernel keeps no resettable peak of memory";
  const std::int64_t before = PeakMemoryKib();
  rs.Open("SELECT X, PAD FROM t ORDER BY X", db, CursorType::kForwardOnly, LockType::kReadOnly);
  std::int64_t rows = 0;
  std::int64_t bytes = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    ++rows;
    bytes += static_cast<std::int64_t>(rs.Fields(1).value().ToText().size());
  }
  const std::int64_t grown = PeakMemoryKib() - before;
  EXPECT_EQ(rows, kRows);
  EXPECT_EQ(bytes, std::int64_t{kRows} * kPadBytes);
  EXPECT_LT(grown, kResultKib / 10) << "KiB the peak grew by, for " << kResultKib << " KiB of rows";
  rs.Close();
  db.CommitTrans();
}

// A pass broken off midway fails, at once or after the rows already come,
// and so does every later step: it never ends as though the table did.
TEST_P(PostgresDriverTest, AForwardOnlyReadCutShortFailsAndNeverEndsAsIfDone) {
  using Kind = DatabaseError::Kind;
  struct Case {
    const char* label;
    std::function<void(Connection& db, Connection& other)> cut;
    Kind kind;
    bool pooled;  // the connection goes on being used
  } cases[] = {
      {"the session ended by the administrator",
       [](Connection& db, Connection& other) { EndBackend(BackendOf(db), other); },
       Kind::kUnavailable, false},
      // The next transaction is not harmed by the rows of the last.
      {"its transaction ended and the next began",
       [](Connection& db, Connection&) {
         db.CommitTrans();
         db.BeginReadTrans();
       },
       Kind::kFailure, true},
  };
  constexpr int kRows = 40000;
  {
    Connection db;
    db.Open(board_.connect_string());
    FillRows(db, kRows, 1024);
  }
  for (const Case& c : cases) {
    Connection other;
    other.Open(board_.connect_string() + " application_name=other");
    Connection db;
    db.Open(board_.connect_string());
    const std::string location = db.location();
    db.BeginReadTrans();
    Recordset rs;
    rs.Open("SELECT X, PAD FROM t ORDER BY X", db, CursorType::kForwardOnly, LockType::kReadOnly);
    std::int64_t rows = 0;
    try {
      for (; !rs.Eof(); rs.MoveNext()) {
        if (++rows == 300) c.cut(db, other);  // past the first batch
      }
      ADD_FAILURE() << c.label << ": the rows ended after " << rows;
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.label << ": " << e.detail();
      EXPECT_LT(rows, kRows) << c.label;
    }
    try {
      rs.MoveNext();
      ADD_FAILURE() << c.label << ": a later step went on";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.label << ": a later step: " << e.detail();
    }
    rs.Close();
    if (c.pooled) {
      EXPECT_EQ(ScalarOf(db, "SELECT count(*) FROM t").ToInteger(), kRows) << c.label;
      db.CommitTrans();
    }
    db.Close();
    EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), c.pooled ? 1u : 0u) << c.label;
    ConnectionPool::Instance().CloseIdle();
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresDriverTest, ::testing::Values(Dialect::kPostgres),
                         testing::EngineName);

}  // namespace
}  // namespace vorel::db
