#include "store/message_table.h"

#include <mutex>
#include <set>
#include <string>

#include "db/database_error.h"
#include "store/schema_version.h"
#include "store/transaction.h"

namespace vorel::store {
namespace {

// Databases whose table is known to exist, by location.
std::mutex ready_mu;
std::set<std::string, std::less<>> ready;  // guarded by ready_mu

}  // namespace

void EnsureMessageTable(db::Connection& db) {
  // Made inside a caller's transaction, the table could be undone with it
  // after this process had taken it as made.
  if (db.InTransaction()) {
    throw db::DatabaseError("The message table could not be made.",
                            "its set-up was asked for inside a transaction");
  }
  const std::string& location = db.location();
  {
    std::lock_guard lock(ready_mu);
    if (ready.contains(location)) return;
  }
  // Several processes may open a new database at once: the write lock
  // makes one of them create the table while the others wait and find it.
  Transaction transaction(db);
  UpdateSchema(db);
  transaction.Commit();
  std::lock_guard lock(ready_mu);
  ready.insert(location);
}

}  // namespace vorel::store
