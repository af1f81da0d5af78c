// The first step of a start and the last of a stop for a board on SQLite:
// the log of its saves (the database file's -wal) folded into the file, so
// the file alone holds every save. When the fold cannot be made (a full
// disk), says so in one line: what, why, that the log must stay with the
// file, and that the next start folds it. Used by the main thread, while
// the server does not serve.
#pragma once

#include <filesystem>
#include <string>

namespace vorel::operators {

// Closes the idle pooled connections and folds the log of `database`
// (opened by `connect_string`); false, having said why, when it could not.
// `step` names the step in what it says: "start", "stop".
// True with nothing to do: `database` empty (a database server), or another
// process still reading the board, which then folds the log itself.
bool FoldBoardLog(const std::string& connect_string, const std::filesystem::path& database,
                  const std::string& step);

}  // namespace vorel::operators
