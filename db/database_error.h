// The one error type of the database access layer. `what()` is plain and
// safe to show; `detail()` (the engine's own message) is for the log only.
#pragma once

#include <stdexcept>
#include <string>

namespace vorel::db {

class [[gnu::visibility("default")]] DatabaseError : public std::runtime_error {
 public:
  // kFull: the database or the disk under it has no room for the change
  // (it may succeed later, once room is made). kUnavailable: the database
  // server can't be reached, went away, takes no writes for now or gave up
  // waiting (for another writer's lock too, on either engine); nothing of the statement's transaction was stored, and it may
  // succeed later. kUnconfirmed: a commit whose outcome is not known for
  // sure: stored on the server but not confirmed by its synchronous
  // standby, or the connection lost while committing.
  enum class Kind { kFailure, kFull, kUnavailable, kUnconfirmed };

  // Each one made is counted by its kind (board_tallies.h); a copy is not.
  DatabaseError(const std::string& message, std::string detail = {}, Kind kind = Kind::kFailure);
  const std::string& detail() const { return detail_; }
  Kind kind() const { return kind_; }

 private:
  std::string detail_;
  Kind kind_;
};

}  // namespace vorel::db
