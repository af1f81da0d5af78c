// The database layer's statements mark their values with "?"; the database
// server numbers them ($1, $2, ...). NumberPlaceholders rewrites the marks
// that stand outside quoted text, quoted names, comments and dollar-quoted
// bodies, and counts them. A pure function; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::db {

struct NumberedStatement {
  std::string text;
  int parameters = 0;
};

NumberedStatement NumberPlaceholders(std::string_view sql);

}  // namespace vorel::db
