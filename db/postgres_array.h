// The text form of a PostgreSQL array of values, bound as one parameter and
// cast by the statement (`?::text[]`, `?::bigint[]`): one statement then
// takes any number of rows, where libpq takes at most some 7,500
// parameters. Each element reads back as the value bound alone would.
// Pure functions, any thread.
#pragma once

#include <string>
#include <vector>

#include "base/value.h"

namespace vorel::db {

// Empty and null values are NULL elements; every other value is quoted.
std::string PostgresArray(const std::vector<Value>& values);

}  // namespace vorel::db
