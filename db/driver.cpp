/*
 * Construction adds one to the open-connection tally and destruction takes it off again.
 */
#include "db/driver.h"

#include "base/board_tallies.h"

namespace vorel::db {

DriverConnection::DriverConnection() { tallies::kOpenConnections.Add({}, 1); }

DriverConnection::~DriverConnection() { tallies::kOpenConnections.Add({}, -1); }

}  // namespace vorel::db
