/*
 * Sets up the side tables in an order where each statement finds what it builds on.
 */
#include "store/side_tables.h"

#include "store/dialect_statements.h"
#include "store/side_statements.h"
#include "store/statement_runs.h"

namespace vorel::store {
namespace {

// An origin table made before the board kept the likeness hash gains it.
void AddLikenessColumn(db::Connection& db, const DialectStatements& statements) {
  // With an empty count statement nothing is checked first, so the dialect's add statement runs at
  // every set-up and must tolerate an existing column.
  if (!statements.count_origin_likeness_columns.empty() &&
      ReadWholeNumber(db, statements.count_origin_likeness_columns) != 0) {
    return;
  }
  RunStatement(db, statements.add_origin_likeness);
}

}  // namespace

void EnsureSideTables(db::Connection& db) {
  const DialectStatements& statements = StatementsFor(db.dialect());
  RunStatement(db, kCreateOriginTable);
  // The column must be there before the likeness index below is made.
  AddLikenessColumn(db, statements);
  for (std::string_view statement :
       {kCreateOriginAddressIndex, kCreateOriginLikenessIndex, kCreateOriginPostedIndex,
        statements.create_ban_table, kCreateHiddenTable}) {
    RunStatement(db, statement);
  }
  for (std::string_view trigger : statements.create_hidden_triggers) RunStatement(db, trigger);
}

}  // namespace vorel::store
