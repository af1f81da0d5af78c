// A consistent copy of a live board database file: the engine's online
// backup (db::Connection::BackupTo) copies the pages of one state of the
// database (a read transaction held from start to end, so saves go on
// meanwhile and every save committed before the backup began is in the
// copy) into a temporary file beside the target, which is synced and
// renamed over the target only when whole. A stop or failure removes the
// temporary file and leaves the target as it was. Runs on the caller's
// connection and thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "db/connection.h"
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

// Refuses, before anything is written, a target that is the board's
// database file `database` or one the engine keeps beside it (its -wal,
// -shm or -journal): the same file by device and inode, or the same path
// once resolved. Renamed over, the board a server has open would be cut
// from its file. Throws OperatorError.
void RefuseBoardFileAsTarget(const std::filesystem::path& target,
                             const std::filesystem::path& database);

// The one line of a backup that the disk under `target` had no room for.
std::string DiskFullText(const std::filesystem::path& target);

// REQUIRES: `board` open on a board file, no transaction under way.
// Throws OperatorError, DatabaseError and Stopped.
BackupReport BackupDatabase(db::Connection& board, const std::filesystem::path& target,
                            Progress& progress, const StopRequest& stop = {},
                            int pages_per_step = kBackupPagesPerStep);

}  // namespace vorel::operators
