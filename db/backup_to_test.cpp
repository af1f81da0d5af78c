// A backup to a file: the embedded engine copies the state its read
// transaction sees, step by step, and stops when told; a database server
// has no file to copy and refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"

namespace vorel::db {
namespace {

// Gives each test its own new database with three notes, whose IDs follow the order of insertion.
class BackupToTest : public ::testing::Test {
 protected:
  // The engine is a constructor argument so that the server's fixture can reuse this set-up with
  // its own.
  explicit BackupToTest(Dialect engine = Dialect::kSqlite) : board_(engine) {
    db_.Open(board_.connect_string());
    Run(db_,
        "CREATE TABLE notes (ID " + std::string(testing::AutoNumberedKey(engine)) + ", TEXT TEXT)");
    for (const char* text : {"one", "two", "three"}) {
      Run(db_, "INSERT INTO notes (TEXT) VALUES (?)", {text});
    }
  }
  // The order matters: closing db_ hands its connection to the pool, and only then can CloseIdle
  // drop it, before board_ goes.
  void TearDown() override {
    db_.Close();
    ConnectionPool::Instance().CloseIdle();
  }
  // Goes through a Recordset because Connection::Execute takes no parameters.
  static void Run(Connection& db, std::string_view sql, std::vector<Value> params = {}) {
    Recordset rs;
    rs.Open(sql, db, CursorType::kStatic, LockType::kOptimistic, -1, std::move(params));
  }
  static std::string Notes(Connection& db) {
    Recordset rs;
    rs.Open("SELECT TEXT FROM notes ORDER BY ID", db, CursorType::kKeyset, LockType::kReadOnly);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) out += rs.Fields(0).value().ToText() + "\n";
    return out;
  }
  std::filesystem::path copy_file() const { return board_.folder().path() / "copy.db"; }

  testing::FreshDatabase board_;
  Connection db_;
};

// On a database server.
class ServerBackupToTest : public BackupToTest, public ::testing::WithParamInterface<Dialect> {
 protected:
  // The base is already a Test, so the parameter comes from WithParamInterface; TestWithParam
  // would bring in a second one.
  ServerBackupToTest() : BackupToTest(GetParam()) {}
};

TEST_F(BackupToTest, CopiesTheStateItsReadTransactionSees) {
  db_.BeginReadTrans();
  // This read is needed, not just a check: a deferred SQLite transaction fixes what it sees at its
  // first read, so it has to come before the writer's insert.
  EXPECT_EQ(Notes(db_), "one\ntwo\nthree\n");
  {
    Connection writer;  // a save that lands while the backup runs
    writer.Open(board_.connect_string());
    Run(writer, "INSERT INTO notes (TEXT) VALUES ('four')");
  }
  std::vector<std::pair<int, int>> steps;
  db_.BackupTo(copy_file(), 1, [&](int copied, int total) { steps.emplace_back(copied, total); });
  db_.RollbackTrans();
  ASSERT_GT(steps.size(), 1u);  // one page a step
  EXPECT_EQ(steps.back().first, steps.back().second);

  // Opened by its own path, so the copy is read as a database in its own right, without "four".
  Connection copy;
  copy.Open("Provider=SQLite; Data Source=" + copy_file().string());
  EXPECT_EQ(Notes(copy), "one\ntwo\nthree\n");
}

TEST_F(BackupToTest, AThrowBetweenStepsEndsTheBackup) {
  int steps = 0;
  EXPECT_THROW(db_.BackupTo(copy_file(), 1,
                            [&](int, int) {
                              ++steps;
                              throw std::runtime_error("stop");
                            }),
               std::runtime_error);
  // The callback ran once, so no further step followed the throw.
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Notes(db_), "one\ntwo\nthree\n");  // the source goes on as it was
}

// The refusal must also come before the target file is created.
TEST_P(ServerBackupToTest, RefusesAFileBackup) {
  EXPECT_THROW(db_.BackupTo(copy_file(), 1, [](int, int) {}), DatabaseError);
  EXPECT_FALSE(std::filesystem::exists(copy_file()));
}

INSTANTIATE_TEST_SUITE_P(Server, ServerBackupToTest, ::testing::Values(Dialect::kPostgres),
                         testing::EngineName);

}  // namespace
}  // namespace vorel::db
