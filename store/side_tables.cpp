#include "store/side_tables.h"

#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {

void EnsureSideTables(db::Connection& db) {
  const bool postgres = db.dialect() == db::Dialect::kPostgres;
  for (std::string_view statement :
       {kCreateOriginTable, kCreateOriginAddressIndex, kCreateOriginPostedIndex,
        postgres ? kCreatePostgresBanTable : kCreateSqliteBanTable, kCreateHiddenTable}) {
    RunStatement(db, statement);
  }
  if (postgres) {
    for (std::string_view trigger : kCreatePostgresHiddenTriggers) RunStatement(db, trigger);
  } else {
    for (std::string_view trigger : kCreateSqliteHiddenTriggers) RunStatement(db, trigger);
  }
}

}  // namespace vorel::store
