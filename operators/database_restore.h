// Putting a board database file back in place of the board's database:
// the file is copied beside the database, the copy checked as `vorel
// check` does, and only a copy without problems (or, told so, with none
// but schema objects not the board's, which it keeps) goes in, under the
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

// What a restore takes besides the file.
struct RestoreOptions {
  // A file whose only problems are schema objects that are not the board's
  // (or differ from the board's) is restored with them all the same.
  bool keep_foreign_schema = false;
};

// Throws RestoreRefused unless the check found no problem, or, with
// `keep_foreign_schema`, none but the schema objects'.
void RefuseUnlessRestorable(CheckReport report, const RestoreOptions& options);

// Refuses a file that is no whole board file: OperatorError when it is
// missing or has a write-ahead log beside it (a database in use keeps part
// of its content there).
void RequireWholeBoardFile(const std::filesystem::path& file);

// What the check of the restored file found: its entries, and the
// problems kept with it (none but with `keep_foreign_schema`). Makes the
// database's folder when missing. Throws RestoreRefused, OperatorError (no
// such file, a server running, a file in use elsewhere) and DatabaseError
// (not a database).
CheckReport RestoreDatabase(const std::filesystem::path& file,
                            const std::filesystem::path& database,
                            const RestoreOptions& options = {});

}  // namespace vorel::operators
