// A consistent copy of a live board database: the engine's online backup
// copies the pages of one state of the database (a read transaction held
// from start to end, so saves go on meanwhile and every save committed
// before the backup began is in the copy) into a temporary file beside the
// target, which is synced and renamed over the target only when whole.
// A stop or failure removes the temporary file and leaves the target as it
// was. Opens its own engine connections; runs on the caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>

#include "operators/progress.h"
#include "operators/stop_request.h"

namespace vorel::operators {

struct BackupReport {
  std::int64_t entries = 0;  // rows of `sort` in the copy
  std::int64_t bytes = 0;    // size of the copy
};

// Pages copied per step; between steps the progress is drawn and a stop
// looked at.
inline constexpr int kBackupPagesPerStep = 1024;

// REQUIRES: `database` exists. Throws OperatorError and Stopped.
BackupReport BackupDatabase(const std::filesystem::path& database,
                            const std::filesystem::path& target, Progress& progress,
                            const StopRequest& stop = {}, int pages_per_step = kBackupPagesPerStep);

}  // namespace vorel::operators
