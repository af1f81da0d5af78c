// Boards made before their schema version was kept (version 0) have the
// layout of one version each: stamped with it by UpdateSchema (once; never
// asked again), they are converted by the files from there on. Reads only;
// runs on the caller's connection.
#pragma once

#include <cstdint>

#include "db/connection.h"

namespace vorel::store {

// The last layout made before versions were kept: every later one is
// known by its stamped version alone.
inline constexpr std::int64_t kLastUnversionedLayout = 4;

// The schema version whose layout the tables of an unversioned board have:
//   0  none (no table `sort`): a new board;
//   1  the plain table `sort` alone (a version row of a first kind kept
//      beside it is made afresh by file 002);
//   2  the plain table with the version row and the side tables;
//   3  `sort` a view over `sort_entries` and `sort_posters`, before the
//      origin rows kept the likeness hash;
//   4  the layout of version 4, the last one made without a version kept.
// Throws DatabaseError for a table `sort` without the thirteen columns of a
// board (another tool's, not to be converted).
std::int64_t EarlierLayoutVersion(db::Connection& db);

}  // namespace vorel::store
