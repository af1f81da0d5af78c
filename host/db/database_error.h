// The one error type of the database access layer. `what()` is plain and
// safe to show; `detail()` (the engine's own message) is for the log only.
#pragma once

#include <stdexcept>
#include <string>

namespace vorel::db {

class [[gnu::visibility("default")]] DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& message, std::string detail = {})
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

}  // namespace vorel::db
