/*
 * Asks the system, path by path, whether this process may write there, and words the first refusal
 * as one line with advice. Folders come before the files in them, since a missing or closed folder
 * has to be mended first. It only asks and changes nothing.
 */
#include "operators/board_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "db/sqlite_files.h"

namespace vorel::operators {
namespace fs = std::filesystem;

namespace {

// Why this process may not write `path` and what to do, or empty when it may.
std::string WhyNotWritable(const fs::path& path) {
  // AT_EACCESS asks for the effective user, under whom the writes will happen, not the real one;
  // the advice below names the same user through geteuid().
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
  const int error = errno;
  const std::string why = std::string(" (") + std::strerror(error) + "); ";
  switch (error) {
    case ENOENT:
      return why + "make it, or name another";
    case EROFS:
      return why + "its file system is mounted read-only; serve from a writable one";
    case EPERM:
      return why + "an attribute of it forbids writing (lsattr shows it), e.g. `chattr -i " +
             path.string() + "`";
    default: {
      const std::string uid = std::to_string(::geteuid());
      return why + "the user vorel runs as (uid " + uid +
             ") needs write permission there, e.g. `chown " + uid + " " + path.string() + "`";
    }
  }
}

}  // namespace

std::string UnwritableBoardLine(const fs::path& registry_folder, const fs::path& database) {
  std::vector<fs::path> folders;
  if (!registry_folder.empty()) folders.push_back(registry_folder);
  if (!database.empty()) folders.push_back(database.parent_path());
  for (const fs::path& folder : folders) {
    if (const std::string why = WhyNotWritable(folder); !why.empty()) {
      return "cannot write in the folder " + folder.string() + why;
    }
  }
  if (database.empty()) return {};
  for (const fs::path& file : db::SqliteFiles(database)) {
    std::error_code ec;
    // A file that isn't there is no fault: its folder was found writable above, so it can still be
    // made.
    if (!fs::exists(file, ec)) continue;
    if (const std::string why = WhyNotWritable(file); !why.empty()) {
      return "cannot write the board's file " + file.string() + why;
    }
  }
  return {};
}

}  // namespace vorel::operators
