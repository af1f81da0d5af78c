/*
 * Builds the error and tallies it at once, the kind's enumerator value choosing which count goes
 * up.
 */
#include "db/database_error.h"

#include "base/board_tallies.h"

namespace vorel::db {

DatabaseError::DatabaseError(const std::string& message, std::string detail, Kind kind)
    : std::runtime_error(message), detail_(std::move(detail)), kind_(kind) {
  tallies::kDatabaseFailures.Add({static_cast<std::size_t>(kind)});
}

}  // namespace vorel::db
