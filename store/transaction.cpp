#include "store/transaction.h"

#include "db/database_error.h"

namespace vorel::store {

Transaction::Transaction(db::Connection& connection) : connection_(connection) {
  connection_.BeginTrans();
}

Transaction::~Transaction() {
  if (committed_ || !connection_.IsOpen() || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (const db::DatabaseError&) {
    // The connection rolls back when it goes back to the pool.
  }
}

void Transaction::Commit() {
  connection_.CommitTrans();
  committed_ = true;
}

}  // namespace vorel::store
