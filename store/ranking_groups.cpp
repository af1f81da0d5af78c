/*
 * Walks the ranking group by group, with a fresh query for each step instead of one long read.
 * VisitRankingGroups starts at the first row, and NextGroup picks the statement that continues
 * from the EXPER and NAME of the row just visited. The recordset is local to FirstRow, so none
 * stays open while `visit` runs.
 */
#include "store/ranking_groups.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {
namespace {

std::optional<RankingRow> FirstRow(db::Connection& db, std::string_view statement,
                                   std::vector<Value> params) {
  db::Recordset rs;
  OpenForReading(rs, statement, db, std::move(params));
  if (rs.Eof()) return std::nullopt;
  return RankingRow{rs.Fields(0).value(), rs.Fields(1).value()};
}

// The first row of the group that follows `group` in the ranking's order.
std::optional<RankingRow> NextGroup(db::Connection& db, const RankingRow& group) {
  std::optional<RankingRow> next;
  if (!group.exper.is_null()) {
    // SQL comparisons with null are never true, so a null NAME or EXPER needs its own statement.
    next = group.name.is_null() ? FirstRow(db, kRankingFirstNamed, {group.exper})
                                : FirstRow(db, kRankingNextName, {group.exper, group.name});
    // The order of fallbacks is the ranking's order: later names at this EXPER, then a lower
    // EXPER, then the null ones.
    if (!next) next = FirstRow(db, kRankingLowerExper, {group.exper});
    if (!next) next = FirstRow(db, kRankingNullExper, {});
    return next;
  }
  // Null EXPER comes last, so nothing found here ends the walk.
  return group.name.is_null() ? FirstRow(db, kRankingNullExperFirstNamed, {})
                              : FirstRow(db, kRankingNullExperNextName, {group.name});
}

}  // namespace

void VisitRankingGroups(db::Connection& db, const std::function<bool(const RankingRow&)>& visit) {
  for (std::optional<RankingRow> group = FirstRow(db, kRankingFirst, {}); group;
       group = NextGroup(db, *group)) {
    if (!visit(*group)) return;
  }
}

}  // namespace vorel::store
