// vorel copy --from S --to S: the board of one database copied into an
// empty board of another, SQLite and PostgreSQL either way, in one
// transaction on the target (board_copy.h). A SQLite target file (and its
// folder) made here is removed again when the copy fails.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>

#include "db/connection_pool.h"
#include "db/connection_string.h"
#include "db/sqlite_files.h"
#include "operators/board_copy.h"
#include "operators/command.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

namespace fs = std::filesystem;

// One end of the copy: a server, or the file a SQLite connection string names.
struct End {
  std::string connect_string;
  bool server = false;
  fs::path file;  // when not a server
};

End EndOf(const std::string& connect_string, const fs::path& data_folder) {
  End end{connect_string,
          db::ParseConnectString(connect_string).provider == db::Provider::kPostgres,
          {}};
  if (!end.server)
    end.file = Board(BoardOptions{data_folder.string(), connect_string}).database_file();
  return end;
}

void Open(db::Connection& db, const End& end, const fs::path& data_folder, bool make) {
  if (end.server) {
    db.Open(end.connect_string);
  } else {
    Board(BoardOptions{data_folder.string(), end.connect_string}).Open(db, make);
  }
}

// Undoes the making of a SQLite target: its file, and its folder when made too.
void RemoveMade(db::Connection& db, const fs::path& file, bool folder_made) {
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
  db::RemoveSqliteFiles(file);
  std::error_code ec;
  if (folder_made) fs::remove(file.parent_path(), ec);  // only when empty
}

class CopyCommand : public Command {
 public:
  explicit CopyCommand(CLI::App& app) {
    app.add_option("--from", from_, "The board to copy, named as --connect-string names one")
        ->required();
    app.add_option("--to", to_, "Where to copy it: an empty board, or a SQLite file to make")
        ->required();
  }

  int Run(CommandContext& context) override {
    const fs::path& data = context.board.data_folder();
    const End from = EndOf(from_, data);
    const End to = EndOf(to_, data);
    if (from.server ? from_ == to_ : (!to.server && from.file == to.file)) {
      throw OperatorError("--from and --to name the same database");
    }
    db::Connection source;
    Open(source, from, data, false);
    // Before a target file is made for nothing (the copy itself asks too).
    if (!source.HasTable("sort")) throw OperatorError(kNoBoardInSource);
    const bool made = !to.server && !fs::exists(to.file);
    const bool folder_made = made && !fs::exists(to.file.parent_path());
    db::Connection target;
    CopyReport report;
    try {
      Open(target, to, data, true);
      Progress progress("copy", "entries");
      report = CopyBoard(source, target, progress, context.stop);
    } catch (...) {
      if (made) RemoveMade(target, to.file, folder_made);
      throw;
    }
    std::cout << "copied " << report.entries << " entries, " << report.hidden << " hidden entries, "
              << report.bans << " bans and " << report.origins << " entry origins";
    if (report.moderators + report.moderation_log > 0) {
      std::cout << ", " << report.moderators << " moderators, " << report.moderation_log
                << " moderation log records";
    }
    std::cout << "\n";
    for (const Problem& p : report.check.problems) std::cout << p.text << "\n";
    if (!report.ok()) {
      std::cerr << "vorel copy: the target has " << report.target_entries << " entries and "
                << report.check.problems.size() << " problems after the copy" << std::endl;
      return 1;
    }
    std::cout << "ok: the target has " << report.target_entries
              << " entries and passes the check\n";
    return 0;
  }

 private:
  std::string from_;
  std::string to_;
};

}  // namespace

std::unique_ptr<Command> MakeCopyCommand(CLI::App& app) {
  return std::make_unique<CopyCommand>(app);
}

}  // namespace vorel::operators
