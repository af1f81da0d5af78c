// The owner and mode of a board file that a command makes in the board's
// folder (a restored copy, a board an import made): the service that runs
// as the folder's owner must go on writing it, also when the command runs
// as root. Used by the thread that made the file.
#pragma once

#include <filesystem>

namespace vorel::operators {

// Gives `made`, and its companions there (-wal, -shm, -journal), the owner,
// group and permission bits of the board file `board` when that is another
// file already there; else, when the folder of `board` has another owner
// than `made`, the folder's owner and group and its permission bits less
// execute, within those `made` has. A file of another owner than the caller
// is no file it made and stays as it is, and with no file `made` there is
// nothing to do. Without root the owner stays the caller's, and the group
// changes where the caller may give it. Throws OperatorError.
void GiveBoardOwner(const std::filesystem::path& made, const std::filesystem::path& board);

}  // namespace vorel::operators
