#include "store/transaction.h"

#include <gtest/gtest.h>

#include "host/db/database_error.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

TEST(TransactionTest, RollsBackUnlessCommitted) {
  testing::TestDatabase board;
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

TEST(TransactionTest, AnExceptionLeavesNothingStored) {
  testing::TestDatabase board;
  try {
    Transaction transaction(board.connection());
    board.Place("ann", "a@x", "999999", 0, 0, 1);
    board.Run("INSERT INTO no_such_table VALUES (1)");
    transaction.Commit();
  } catch (const db::DatabaseError&) {
  }
  EXPECT_EQ(board.Lines("NAME"), "");
}

TEST(TransactionTest, OutlivingItsConnectionIsHarmless) {
  testing::TestDatabase board;
  db::Connection other;
  other.Open(board.connect_string());
  {
    Transaction transaction(other);
    board.Lines("NAME");  // a reader meanwhile is not blocked
    other.Close();
  }
  other.Open(board.connect_string());
  Transaction again(other);  // the write lock was given back
  again.Commit();
}

}  // namespace
}  // namespace vorel::store
