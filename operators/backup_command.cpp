// vorel backup FILE: a consistent copy of the board's database, also while
// it is served (database_backup.h); of a board on a server, a SQLite board
// file (server_backup.h).
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/database_backup.h"
#include "operators/server_backup.h"

namespace vorel::operators {
namespace {

class BackupCommand : public Command {
 public:
  explicit BackupCommand(CLI::App& app) {
    app.add_option("FILE", file_, "Where the copy goes (made whole, or left as it was)")
        ->required();
  }

  int Run(CommandContext& context) override {
    Progress progress("backup", context.board.server() ? "entries" : "pages");
    if (!context.board.server()) {
      RefuseBoardFileAsTarget(file_, context.board.database_file());
      context.board.Open(context.connection, /*make=*/false);
    }
    const BackupReport report =
        context.board.server()
            ? BackupServerBoard(context.connection, file_, progress, context.stop)
            : BackupDatabase(context.connection, file_, progress, context.stop);
    std::cout << "backed up " << report.entries << " entries (" << report.bytes << " bytes) to "
              << file_ << "\n";
    return 0;
  }

 private:
  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeBackupCommand(CLI::App& app) {
  return std::make_unique<BackupCommand>(app);
}

}  // namespace vorel::operators
