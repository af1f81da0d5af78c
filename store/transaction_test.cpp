#include "store/transaction.h"

#include <gtest/gtest.h>

#include "db/database_error.h"
#include "db/recordset.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

class TransactionTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(TransactionTest, RollsBackUnlessCommitted) {
  testing::TestDatabase board(GetParam());
  {
    Transaction transaction(board.connection());
    board.Place("ann", "a@x", "999999", 0, 0, 1);
  }
  EXPECT_FALSE(board.connection().InTransaction());
  EXPECT_EQ(board.Lines("NAME"), "");
  {
    Transaction transaction(board.connection());
    board.Place("bob", "b@x", "999999", 0, 0, 1);
    transaction.Commit();
  }
  EXPECT_EQ(board.Lines("NAME"), "bob\n");
}

TEST_P(TransactionTest, AnExceptionLeavesNothingStored) {
  testing::TestDatabase board(GetParam());
  try {
    Transaction transaction(board.connection());
    board.Place("ann", "a@x", "999999", 0, 0, 1);
    board.Run("INSERT INTO no_such_table VALUES (1)");
    transaction.Commit();
  } catch (const db::DatabaseError&) {
  }
  EXPECT_EQ(board.Lines("NAME"), "");
}

// A transaction whose connection is closed under it: what it wrote is
// undone with the close, readers meanwhile were not held up, letting the
// transaction go afterwards does nothing, and the write lock is free again.
TEST_P(TransactionTest, OutlivingItsConnectionIsHarmless) {
  testing::TestDatabase board(GetParam());
  db::Connection other;
  other.Open(board.connect_string());
  {
    Transaction transaction(other);
    {
      db::Recordset rs;
      rs.Open("INSERT INTO sort (NAME, ORDER1) VALUES ('ann', '999999')", other,
              db::CursorType::kStatic, db::LockType::kOptimistic);
    }
    EXPECT_EQ(board.Lines("NAME"), "");  // a reader meanwhile sees the table as it was
    other.Close();
    EXPECT_FALSE(other.IsOpen());
  }
  EXPECT_EQ(board.Lines("NAME"), "");

  other.Open(board.connect_string());
  EXPECT_FALSE(other.InTransaction());
  Transaction again(other);  // the write lock was given back
  EXPECT_TRUE(other.InTransaction());
  {
    db::Recordset rs;
    rs.Open("INSERT INTO sort (NAME, ORDER1) VALUES ('bob', '999998')", other,
            db::CursorType::kStatic, db::LockType::kOptimistic);
  }
  again.Commit();
  EXPECT_FALSE(other.InTransaction());
  EXPECT_EQ(board.Lines("NAME"), "bob\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
