// Putting a board database file back in place of the board's database:
// the file is copied beside the database, the copy checked as `vorel
// check` does, and only a copy without problems goes in, under the
// database's lock (host/data_folder_lock.h), so never while a server uses
// it: the copy is given the old database's owner and mode (or its
// folder's, board_owner.h), the old write-ahead log and its index are
// removed, then the copy is synced and renamed over the database. Any refusal leaves the database as
// it was. Runs on the caller's thread; opens and closes its own connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "operators/board_check.h"
#include "operators/operator_error.h"

namespace vorel::operators {

// A restore refused because the file has problems; what the check found.
class RestoreRefused : public OperatorError {
 public:
  explicit RestoreRefused(CheckReport report);
  const CheckReport& report() const { return report_; }

 private:
  CheckReport report_;
};

// Refuses a file that is no whole board file: OperatorError when it is
// missing or has a write-ahead log beside it (a database in use keeps part
// of its content there).
void RequireWholeBoardFile(const std::filesystem::path& file);

// The number of entries restored. Makes the database's folder when
// missing. Throws RestoreRefused, OperatorError (no such file, a server
// running, a file in use elsewhere) and DatabaseError (not a database).
std::int64_t RestoreDatabase(const std::filesystem::path& file,
                             const std::filesystem::path& database);

}  // namespace vorel::operators
