#include "store/side_tables.h"

#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {

void EnsureSideTables(db::Connection& db) {
  for (std::string_view statement :
       {kCreateOriginTable, kCreateOriginAddressIndex, kCreateOriginPostedIndex, kCreateBanTable,
        kCreateHiddenTable}) {
    RunStatement(db, statement);
  }
  for (std::string_view trigger : kCreateHiddenTriggers) RunStatement(db, trigger);
}

}  // namespace vorel::store
