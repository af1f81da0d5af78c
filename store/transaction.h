// One database transaction as a scope: begun (taking the write lock at once)
// when made, rolled back when let go unless Commit() ran. The destructor
// never throws. Used by the thread that owns the connection.
#pragma once

#include "db/connection.h"

namespace vorel::store {

class Transaction {
 public:
  // REQUIRES: `connection` open, no transaction under way. Throws DatabaseError.
  explicit Transaction(db::Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Throws DatabaseError; the transaction is then rolled back when let go.
  void Commit();

 private:
  db::Connection& connection_;
  bool committed_ = false;
};

}  // namespace vorel::store
