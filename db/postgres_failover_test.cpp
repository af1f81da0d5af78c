// A primary with a synchronous standby, as the board's database: what the
// driver does while the primary is gone, once the standby is promoted, when
// the standby is gone, and when the old primary comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/postgres_driver.h"
#include "db/recordset.h"
#include "base/settings.h"
#include "db/testing/postgres_standby_pair.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

class PostgresFailoverTest : public ::testing::TestWithParam<Dialect> {
 protected:
  void TearDown() override {
    ConnectionPool::Instance().CloseIdle();
    settings::Clear(kStatementTimeoutSetting);
  }

  std::string ConnectString() const {
    return "Provider=PostgreSQL; Data Source=" + pair_.FailoverDataSource();
  }
  static Value ScalarOf(Connection& db, std::string_view sql) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kKeyset, LockType::kReadOnly);
    return rs.Fields(0).value();
  }
  // Inserts `word` into t in a write transaction of its own.
  void Insert(const std::string& word) {
    Connection db;
    db.Open(ConnectString());
    db.BeginTrans();
    db.Execute("INSERT INTO t VALUES ('" + word + "')");
    db.CommitTrans();
  }
  // The words in t on the server at `port`, in order, joined by spaces.
  std::string WordsAt(unsigned short port) {
    std::string words = pair_.Query(port, "SELECT string_agg(w, ' ' ORDER BY w) FROM t");
    if (!words.empty() && words.back() == '\n') words.pop_back();
    return words;
  }
  void WaitForWords(unsigned short port, const std::string& words) {
    for (int i = 0; i < 300 && WordsAt(port) != words; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(WordsAt(port), words);
  }
  // Throws unless the connection string fails to open as `kind`.
  void ExpectOpenFails(DatabaseError::Kind kind) {
    Connection db;
    try {
      db.Open(ConnectString());
      ADD_FAILURE() << "opened on port " << ScalarOf(db, "SELECT inet_server_port()").ToText();
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.kind(), kind) << e.detail();
    }
  }

  testing::PostgresStandbyPair pair_;
};

TEST_P(PostgresFailoverTest, WhileThePrimaryIsGoneNothingOpensThenThePromotedStandbyIsFound) {
  {
    Connection db;
    db.Open(ConnectString());
    db.Execute("CREATE TABLE t (w text)");
  }
  Insert("a");
  std::string location;
  {
    Connection idle;  // goes back to the pool
    idle.Open(ConnectString());
    location = idle.location();
  }
  ASSERT_EQ(ConnectionPool::Instance().IdleCount(location), 1u);

  pair_.StopPrimaryHard();
  // The idle connection is found lost; the standby takes no writes, so
  // libpq takes neither server.
  ExpectOpenFails(DatabaseError::Kind::kUnavailable);
  EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), 0u);
  EXPECT_EQ(WordsAt(pair_.standby_port()), "a") << "a commit is on the standby once answered";

  pair_.PromoteStandby();
  Insert("b");
  Connection db;
  db.Open(ConnectString());
  EXPECT_EQ(ScalarOf(db, "SELECT inet_server_port()").ToInteger(), pair_.standby_port());
  EXPECT_EQ(WordsAt(pair_.standby_port()), "a b");
}

// The server applies no statement timeout to a commit's wait for its
// synchronous standby: without the driver's own limit, every save would
// wait until the standby is back, and each one after it for the writer lock.
TEST_P(PostgresFailoverTest, ACommitTheStandbyCantConfirmIsUnconfirmedAtTheStatementTimeout) {
  {
    Connection db;
    db.Open(ConnectString());
    db.Execute("CREATE TABLE t (w text)");
  }
  settings::Set(kStatementTimeoutSetting, "300");
  pair_.StopStandby();
  for (const char* word : {"a", "b"}) {
    try {
      Insert(word);
      ADD_FAILURE() << word << ": confirmed without a standby";
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.kind(), DatabaseError::Kind::kUnconfirmed) << word << ": " << e.detail();
      EXPECT_NE(e.detail().find("synchronous standby"), std::string::npos) << e.detail();
    }
  }
  // Both are stored on the primary, and the writer lock was let go each time.
  EXPECT_EQ(WordsAt(pair_.primary_port()), "a b");

  pair_.StartStandby();
  pair_.WaitForStandby(pair_.primary_port(), testing::PostgresStandbyPair::kStandbyName, "sync");
  Insert("c");
  WaitForWords(pair_.standby_port(), "a b c");
}

// After a failover the old primary, started again as it was, is a server
// that takes writes: libpq takes it, being first in the list, and what is
// stored there the new primary never sees. The rule: never start it
// unchanged; make it a standby of the new primary.
TEST_P(PostgresFailoverTest, AnOldPrimaryStartedUnchangedIsASecondWriterUntilRebuiltAsAStandby) {
  {
    Connection db;
    db.Open(ConnectString());
    db.Execute("CREATE TABLE t (w text)");
  }
  Insert("a");
  pair_.StopPrimaryHard();
  pair_.PromoteStandby();
  Insert("b");
  ConnectionPool::Instance().CloseIdle();

  // It still waits for its standby, which streams from it no more: its
  // commits are stored there and never confirmed (an old primary set up
  // without a synchronous standby confirms them too).
  settings::Set(kStatementTimeoutSetting, "300");
  pair_.StartPrimary();
  try {
    Insert("old");
    ADD_FAILURE() << "confirmed by the old primary";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.kind(), DatabaseError::Kind::kUnconfirmed) << e.detail();
  }
  EXPECT_EQ(WordsAt(pair_.primary_port()), "a old");
  EXPECT_EQ(WordsAt(pair_.standby_port()), "a b");
  ConnectionPool::Instance().CloseIdle();

  pair_.StopPrimaryHard();
  pair_.RebuildPrimaryAsStandby();
  pair_.WaitForStandby(pair_.standby_port(), "vorel_rebuilt", "async");
  Insert("c");
  Connection db;
  db.Open(ConnectString());
  EXPECT_EQ(ScalarOf(db, "SELECT inet_server_port()").ToInteger(), pair_.standby_port());
  EXPECT_EQ(WordsAt(pair_.standby_port()), "a b c");
  WaitForWords(pair_.primary_port(), "a b c");
}

INSTANTIATE_TEST_SUITE_P(Engines, PostgresFailoverTest, ::testing::Values(Dialect::kPostgres),
                         testing::EngineName);

}  // namespace
}  // namespace vorel::db
