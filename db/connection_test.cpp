/*
 * Exercises Connection together with the pool, the drivers and Recordset on real databases.
 * ConnectionTest covers what is particular to the embedded engine: where its file is made, its
 * settings and its failures. EngineConnectionTest repeats the shared behaviour, such as pooling,
 * transactions and misuse, once for each engine. The pool outlives a single test, so both fixtures
 * empty it in TearDown, after the test's own connections have gone back to it and before the
 * databases are removed.
 */
#include "db/connection.h"

#include <gtest/gtest.h>

#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "base/settings.h"
#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

// With the Jet provider only "book.mdb" of this path counts, so it leads to book.db in the folder
// that SetUp sets.
constexpr const char* kBoardString =
    "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\inetpub\\wwwroot\\vorel\\book.mdb";

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { settings::Set(kDataFolderSetting, data_folder().string()); }
  // Runs before temp_ is destroyed, so no idle connection still has a file open in the folder when
  // it goes. Clearing the setting keeps this test's folder from reaching the next one.
  void TearDown() override {
    ConnectionPool::Instance().CloseIdle();
    settings::Clear(kDataFolderSetting);
  }
  std::filesystem::path data_folder() const { return temp_.path() / "data"; }

  // Gives the first column of the first row. The value is returned by itself because the recordset
  // closes on return.
  static Value ScalarOf(Connection& db, std::string_view sql) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kKeyset, LockType::kReadOnly);
    return rs.Fields(0).value();
  }
  // Runs a statement for its effect, with `params` bound to its "?" marks in order. The recordset
  // is closed on return, so it holds nothing open on `db` afterwards.
  static void Run(Connection& db, std::string_view sql, std::vector<Value> params = {}) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
  }

  testing::TempFolder temp_;
};

TEST_F(ConnectionTest, BoardStringCreatesBookDbInTheDataFolderOnce) {
  const std::filesystem::path file = data_folder() / "book.db";
  ::testing::internal::CaptureStderr();
  {
    Connection db;
    db.Open(kBoardString);
    EXPECT_TRUE(db.IsOpen());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vorel: created database " + file.string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(file));

  // Without this the second Open would be handed the warm connection from the pool and would not
  // open the file again, so the silence expected below would prove nothing.
  ConnectionPool::Instance().CloseIdle();
  ::testing::internal::CaptureStderr();
  {
    Connection db;
    db.Open(kBoardString);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ConnectionTest, EveryConnectionUsesWalSynchronousFullAndWaitsForWriters) {
  Connection db;
  db.Open(kBoardString);
  EXPECT_EQ(ScalarOf(db, "PRAGMA journal_mode").ToText(), "wal");
  EXPECT_EQ(ScalarOf(db, "PRAGMA synchronous").ToInteger(), 2);  // FULL
  // SQLite counts this in milliseconds: a statement waits up to ten seconds for another's lock
  // before it fails.
  EXPECT_EQ(ScalarOf(db, "PRAGMA busy_timeout").ToInteger(), 10000);
}

TEST_F(ConnectionTest, BothProvidersNamingOneFileShareItsPool) {
  const std::string file = (data_folder() / "book.db").string();
  // Kept only to compare addresses. The pool holds the first connection alive between the two
  // blocks, so an equal address means the same object and not a new one in its place.
  DriverConnection* first = nullptr;
  {
    Connection db;
    db.Open(kBoardString);
    first = &db.driver();
    EXPECT_EQ(db.location(), "sqlite:" + file);
  }
  Connection db;
  // The strings differ in provider and path, but both work out to the same location, and that is
  // the key the pool files by.
  db.Open("Provider=SQLite; Data Source=" + file);
  EXPECT_EQ(&db.driver(), first);
}

TEST_F(ConnectionTest, AFileThatIsNotADatabaseFailsToOpenWithoutSayingWhere) {
  const std::filesystem::path file = temp_.path() / "junk.db";
  {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // A whole block of "x" lacks the header that an SQLite file begins with, so it can't be taken
    // for a new, empty database.
    const std::string junk(4096, 'x');
    std::fwrite(junk.data(), 1, junk.size(), out);
    std::fclose(out);
  }
  Connection db;
  try {
    db.Open("Provider=SQLite; Data Source=" + file.string());
    ADD_FAILURE() << "opened";
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "The database could not be opened.");
    EXPECT_FALSE(e.detail().empty());
  }
  // A failed Open must leave the object closed, as if it had not been called.
  EXPECT_FALSE(db.IsOpen());
}

// A database that may grow no further (its page count capped, as a full
// disk would) fails with the kind that says so; other failures don't.
TEST_F(ConnectionTest, ADatabaseWithNoRoomLeftFailsAsFull) {
  Connection db;
  db.Open("Provider=SQLite; Data Source=" + (temp_.path() / "small.db").string());
  Run(db, "CREATE TABLE t (x TEXT)");
  const std::int64_t pages = ScalarOf(db, "PRAGMA page_count").AsInteger();
  // Leaves room for two more pages, while the loop below offers 100 rows of 3000 bytes, some 300
  // KB, so one of the inserts has to fail.
  db.Execute("PRAGMA max_page_count = " + std::to_string(pages + 2));
  const std::string row(3000, 'x');
  try {
    for (int i = 0; i < 100; ++i) Run(db, "INSERT INTO t VALUES (?)", {Value(row)});
    ADD_FAILURE() << "a capped database took 300 KB";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.kind(), DatabaseError::Kind::kFull) << e.detail();
    EXPECT_STREQ(e.what(), "The database or its disk is full.");
    EXPECT_NE(e.detail().find("full"), std::string::npos) << e.detail();
  }
  try {
    // The contrast: an ordinary error on the same capped database must not be reported as full.
    Run(db, "INSERT INTO missing VALUES (1)");
    ADD_FAILURE() << "no such table";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.kind(), DatabaseError::Kind::kFailure) << e.detail();
  }
}

// A statement in a transaction whose undo record outgrows what the engine
// keeps of it in memory goes on in a temporary file. (Kept in pieces of
// 160 KiB or more, SQLite 3.40 fails such a statement as "disk is full".)
TEST_F(ConnectionTest, AStatementWhoseUndoOutgrowsMemoryGoesOnInAFile) {
  Connection db;
  db.Open("Provider=SQLite; Data Source=" + (temp_.path() / "large.db").string());
  Run(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT UNIQUE)");
  // Inside a transaction a failing statement must be undone alone, keeping the inserts before it,
  // so the engine needs an undo record for the UPDATE itself.
  db.BeginTrans();
  const std::string pad(1000, 'x');
  // The number in front makes each value distinct, as UNIQUE demands. 1200 rows of about 1000
  // bytes come to some 1.2 MB, and the UPDATE rewrites all of them and their index entries.
  for (int i = 0; i < 1200; ++i)
    Run(db, "INSERT INTO t (v) VALUES (?)", {Value(std::to_string(i) + pad)});
  EXPECT_NO_THROW(Run(db, "UPDATE t SET v = v || 'y'"));
  db.CommitTrans();
  // No value ended in "y" before, so a count of 1200 shows that the UPDATE reached every row.
  EXPECT_EQ(ScalarOf(db, "SELECT count(*) FROM t WHERE v LIKE '%y'").AsInteger(), 1200);
}

// What every engine does alike.
class EngineConnectionTest : public ::testing::TestWithParam<Dialect> {
 protected:
  // Runs before board_ is destroyed, so no pooled connection is still attached to the database by
  // then.
  void TearDown() override { ConnectionPool::Instance().CloseIdle(); }

  static Value ScalarOf(Connection& db, std::string_view sql) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kKeyset, LockType::kReadOnly);
    return rs.Fields(0).value();
  }
  static void Run(Connection& db, std::string_view sql, std::vector<Value> params = {}) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
  }

  // googletest builds a new fixture for each test, so each one starts with a database of its own,
  // on the engine given by the parameter.
  testing::FreshDatabase board_{GetParam()};
};

TEST_P(EngineConnectionTest, PoolHandsBackTheWarmConnection) {
  DriverConnection* first = nullptr;
  std::string location;
  {
    Connection db;
    db.Open(board_.connect_string());
    first = &db.driver();
    location = db.location();
    // A temporary table is visible only to the session that made it. That the count further down
    // finds it shows the session itself was kept, which an equal address alone would not.
    Run(db, "CREATE TEMP TABLE only_on_this_connection (x INTEGER)");
  }
  EXPECT_EQ(ConnectionPool::Instance().IdleCount(location), 1u);
  Connection again;
  again.Open(board_.connect_string());
  EXPECT_EQ(&again.driver(), first);
  EXPECT_EQ(ScalarOf(again, "SELECT count(*) FROM only_on_this_connection").ToInteger(), 0);

  Connection meanwhile;  // a second page at the same time gets its own
  meanwhile.Open(board_.connect_string());
  EXPECT_NE(&meanwhile.driver(), first);
}

TEST_P(EngineConnectionTest, ConnectionGivenBackInATransactionIsRolledBack) {
  {
    Connection db;
    db.Open(board_.connect_string());
    Run(db, "CREATE TABLE t (x INTEGER)");
    db.BeginTrans();
    Run(db, "INSERT INTO t VALUES (1)");
    // The block ends here without a commit, so the destructor has to roll back before the
    // connection goes to the pool.
    EXPECT_TRUE(db.InTransaction());
  }
  Connection db;
  db.Open(board_.connect_string());
  EXPECT_FALSE(db.InTransaction());
  // Asks the engine's connection as well, since the flag of a new Connection starts out false
  // whatever state the pooled one is in.
  EXPECT_FALSE(db.driver().InTransaction());
  // The table was created before BeginTrans and stays; only the insert is undone.
  EXPECT_EQ(ScalarOf(db, "SELECT count(*) FROM t").ToInteger(), 0);
  // Writers of one database queue on a mutex in this process, so this would wait forever if the
  // lost transaction had kept its turn.
  db.BeginTrans();  // the engine is free for a new one
  Run(db, "INSERT INTO t VALUES (2)");
  db.CommitTrans();
  EXPECT_EQ(ScalarOf(db, "SELECT count(*) FROM t").ToInteger(), 1);
}

TEST_P(EngineConnectionTest, ReadersSeeCommittedRowsAndAreNotBlockedByAWriter) {
  Connection writer;
  writer.Open(board_.connect_string());
  Run(writer, "CREATE TABLE t (x INTEGER)");
  writer.BeginTrans();
  Run(writer, "INSERT INTO t VALUES (1)");

  // The writer's connection is out of the pool, so the reader gets another one and reads while the
  // write transaction is still open.
  Connection reader;
  reader.Open(board_.connect_string());
  EXPECT_EQ(ScalarOf(reader, "SELECT count(*) FROM t").ToInteger(), 0);
  writer.CommitTrans();
  // The reader has no transaction of its own, so each of its statements sees what is committed at
  // that moment: 0 rows before the commit, 1 after it, and still 1 after the rollback below.
  EXPECT_EQ(ScalarOf(reader, "SELECT count(*) FROM t").ToInteger(), 1);

  writer.BeginTrans();
  Run(writer, "INSERT INTO t VALUES (2)");
  writer.RollbackTrans();
  EXPECT_EQ(ScalarOf(reader, "SELECT count(*) FROM t").ToInteger(), 1);
}

TEST_P(EngineConnectionTest, MisuseThrowsDatabaseError) {
  Connection db;
  EXPECT_THROW(db.BeginTrans(), DatabaseError) << "not open";
  EXPECT_THROW(db.driver(), DatabaseError) << "not open";
  // The connection string is good; the user name alone must make Open fail, and leave the object
  // closed for the proper Open that follows.
  EXPECT_THROW(db.Open(board_.connect_string(), "admin", ""), DatabaseError) << "user name";
  EXPECT_FALSE(db.IsOpen());
  db.Open(board_.connect_string());
  EXPECT_THROW(db.Open(board_.connect_string()), DatabaseError) << "open twice";
  EXPECT_THROW(db.CommitTrans(), DatabaseError) << "commit without transaction";
  EXPECT_THROW(db.RollbackTrans(), DatabaseError) << "rollback without transaction";
  db.BeginTrans();
  EXPECT_THROW(db.BeginTrans(), DatabaseError) << "second transaction";
  // Also shows that the refused second BeginTrans left the first transaction in place: with none
  // under way this call would throw, as it did above.
  db.RollbackTrans();
  db.Close();
  db.Close();  // closing twice is harmless
  EXPECT_FALSE(db.IsOpen());
}

// The recordset is still in scope when its connection closes. It must then report itself closed
// and throw when moved, rather than reach for a connection that is back in the pool.
TEST_P(EngineConnectionTest, ClosingTheConnectionClosesItsRecordsets) {
  Connection db;
  db.Open(board_.connect_string());
  Recordset rs;
  rs.Open("SELECT 1 UNION ALL SELECT 2", db, CursorType::kKeyset, LockType::kReadOnly);
  ASSERT_FALSE(rs.Eof());
  db.Close();
  EXPECT_FALSE(rs.IsOpen());
  EXPECT_THROW(rs.MoveNext(), DatabaseError);
}

// Runs each TEST_P above once per engine in kEngines, with EngineName supplying the suffix that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, EngineConnectionTest, ::testing::ValuesIn(testing::kEngines),
                         testing::EngineName);

}  // namespace
}  // namespace vorel::db
