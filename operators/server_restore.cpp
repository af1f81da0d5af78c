/*
 * Restores a board file into a server's board by way of a private temporary copy. The cheap
 * refusals come first, then the copy is made and checked, and the server is written to only after
 * the check has passed. The temporary copy must outlive the connection opened on it, which the
 * order of declarations in RestoreIntoServer ensures.
 */
#include "operators/server_restore.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "db/sqlite_files.h"
#include "operators/board_file.h"
#include "operators/database_restore.h"
#include "operators/operator_error.h"
#include "store/table_version.h"

namespace vorel::operators {
namespace fs = std::filesystem;
namespace {

// A copy of the file in the temporary folder ($TMPDIR), so that neither
// the check nor the copy changes the operator's file, removed when let go.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(const fs::path& file) {
    std::string pattern = (fs::temp_directory_path() / "vorel-restore-XXXXXX").string();
    // mkstemp creates the file and writes the chosen name over the X's in `pattern`, which is why
    // the path is taken from it only afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      throw OperatorError("cannot make a temporary file in " + fs::temp_directory_path().string() +
                          ": " + std::generic_category().message(errno));
    }
    ::close(fd);
    path_ = pattern;
    std::error_code ec;
    // The file already exists, made empty by mkstemp, so without overwrite_existing the copy would
    // be refused.
    fs::copy_file(file, path_, fs::copy_options::overwrite_existing, ec);
    if (ec) throw OperatorError("cannot copy " + file.string() + ": " + ec.message());
  }
  ~TemporaryCopy() {
    db::RemoveSqliteFiles(path_);
  }
  // A second object with the same path would remove the files while the first still used them.
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void RefuseUsedBoard(db::Connection& board) {
  // A database without the table counts as empty; counting entries there would query a table that
  // does not exist.
  if (!board.HasTable("sort")) return;
  const std::int64_t entries = store::CountEntries(board);
  if (entries > 0) {
    throw OperatorError("the server's board already has " + std::to_string(entries) +
                        " entries; restore into an empty database");
  }
}

}  // namespace

CopyReport RestoreIntoServer(const fs::path& file, db::Connection& board, Progress& progress,
                             const StopRequest& stop, const RestoreOptions& options,
                             std::vector<Problem>* kept) {
  RequireWholeBoardFile(file);
  RefuseUsedBoard(board);  // before the file is copied and checked for nothing
  const TemporaryCopy copy(file);
  // Declared after `copy`, so destroyed before it: the connection closes first, then the files are
  // removed.
  BoardFile source(copy.path());
  // The check runs silently; the caller's progress shows the copying alone.
  Progress quiet = Progress::Silent();
  CheckReport check = CheckBoard(source.connection(), quiet, stop);
  RefuseUnlessRestorable(check, options);
  // Past the refusal, the problems left are those `options` allowed. When anything above throws,
  // `*kept` stays untouched.
  if (kept != nullptr) *kept = check.problems;
  return CopyBoard(source.connection(), board, progress, stop);
}

}  // namespace vorel::operators
