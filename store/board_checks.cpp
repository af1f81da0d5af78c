#include "store/board_checks.h"

#include "store/dialect_statements.h"
#include "store/statement_runs.h"
#include "store/statements.h"
#include "store/table_schema.h"

namespace vorel::store {
namespace {

std::vector<std::string> FirstColumn(db::Connection& db, std::string_view statement) {
  db::Recordset rs;
  OpenForReading(rs, statement, db);
  std::vector<std::string> texts;
  for (; !rs.Eof(); rs.MoveNext()) texts.push_back(rs.Fields(0).value().ToText());
  return texts;
}

constexpr std::string_view kCountRowsAheadOfTheirPoster =
    "SELECT count(*) FROM sort_entries e LEFT JOIN sort_posters p ON p.NAME = e.NAME AND "
    "p.MAIL = e.MAIL WHERE e.RAISED > coalesce(p.RAISES, 0) OR e.RAISED < 0";

}  // namespace

std::vector<std::string> IntegrityFaults(db::Connection& db) {
  const std::string_view check = StatementsFor(db.dialect()).integrity_check;
  std::vector<std::string> faults;
  if (check.empty()) return faults;
  for (std::string& line : FirstColumn(db, check)) {
    if (line != "ok") faults.push_back(std::move(line));
  }
  return faults;
}

std::vector<std::string> BoardColumns(db::Connection& db) {
  return FirstColumn(db, StatementsFor(db.dialect()).select_board_columns);
}

TriggerCounts CountTableTriggers(db::Connection& db) {
  const TableSchema& schema = SchemaFor(db.dialect());
  return {ReadWholeNumber(db, schema.count_version_triggers), schema.version_triggers,
          ReadWholeNumber(db, schema.count_write_triggers), schema.write_triggers};
}

std::int64_t CountRankingFaults(db::Connection& db) {
  return ReadWholeNumber(db, SchemaFor(db.dialect()).count_ranking_faults);
}

std::int64_t CountRowsAheadOfTheirPoster(db::Connection& db) {
  return ReadWholeNumber(db, kCountRowsAheadOfTheirPoster);
}

std::vector<UnevenPoster> FindUnevenPosters(db::Connection& db) {
  db::Recordset rs;
  OpenForReading(rs, kSelectUnevenPosters, db);
  std::vector<UnevenPoster> posters;
  for (; !rs.Eof(); rs.MoveNext()) {
    posters.push_back({rs.Fields(0).value().ToText(), rs.Fields(1).value().ToText(),
                       rs.Fields(2).value().AsInteger(), rs.Fields(3).value().AsInteger(),
                       rs.Fields(4).value(), rs.Fields(5).value()});
  }
  return posters;
}

}  // namespace vorel::store
