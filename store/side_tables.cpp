/*
 * Sends the set-up statements one by one in dependency order, choosing the text by dialect where
 * the engines differ; a failing one throws and the rest do not run.
 */
#include "store/side_tables.h"

#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

// An origin table made before the board kept the likeness hash gains it.
void AddLikenessColumn(db::Connection& db) {
  if (db.dialect() == db::Dialect::kPostgres) {
    RunStatement(db, kAddPostgresOriginLikeness);
    return;
  }
  // SQLite's ADD COLUMN has no IF NOT EXISTS and fails on a column already there, so the column is
  // counted first.
  if (ReadWholeNumber(db, kCountOriginLikenessColumns) == 0) {
    RunStatement(db, kAddSqliteOriginLikeness);
  }
}

}  // namespace

void EnsureSideTables(db::Connection& db) {
  const bool postgres = db.dialect() == db::Dialect::kPostgres;
  RunStatement(db, kCreateOriginTable);
  // An older table needs the column before the likeness index below can be made.
  AddLikenessColumn(db);
  for (std::string_view statement :
       {kCreateOriginAddressIndex, kCreateOriginLikenessIndex, kCreateOriginPostedIndex,
        postgres ? kCreatePostgresBanTable : kCreateSqliteBanTable, kCreateHiddenTable}) {
    RunStatement(db, statement);
  }
  // Triggers need their table to exist, and the loop above makes the hidden table last.
  if (postgres) {
    for (std::string_view trigger : kCreatePostgresHiddenTriggers) RunStatement(db, trigger);
  } else {
    for (std::string_view trigger : kCreateSqliteHiddenTriggers) RunStatement(db, trigger);
  }
}

}  // namespace vorel::store
