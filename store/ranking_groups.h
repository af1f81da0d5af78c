// The ranking's rows without reading every row: one row for each group of
// rows with the same EXPER and NAME, in the ranking's order (EXPER from the
// highest, a null EXPER last; equal EXPER by NAME, a null NAME first), each
// found by one seek of the (EXPER desc, NAME) index. The rows of a group
// are all alike to the ranking step, so it gets only the group's first.
// Runs on the caller's connection and thread.
#pragma once

#include <functional>

#include "db/connection.h"
#include "store/message_row.h"

namespace vorel::store {

// Hands `visit` the first row of each group in order, until it returns
// false or the groups run out. Throws DatabaseError.
void VisitRankingGroups(db::Connection& db, const std::function<bool(const RankingRow&)>& visit);

}  // namespace vorel::store
