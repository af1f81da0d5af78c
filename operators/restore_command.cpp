// vorel restore FILE: the backup FILE in place of the board's database,
// only when it checks clean and no server runs on the board
// (database_restore.h); on a database server, into the empty board there
// (server_restore.h).
#include <CLI/CLI.hpp>
#include <iostream>
#include <vector>

#include "operators/command.h"
#include "operators/database_restore.h"
#include "operators/server_restore.h"

namespace vorel::operators {
namespace {

class RestoreCommand : public Command {
 public:
  explicit RestoreCommand(CLI::App& app) {
    app.add_option("FILE", file_, "The backup to put in place")->required();
    app.add_flag("--keep-foreign-schema", options_.keep_foreign_schema,
                 "Restore a file whose only problems are tables, views, indexes or triggers "
                 "that are not the board's (or differ from its own)");
  }

  int Run(CommandContext& context) override {
    try {
      if (context.board.server()) return RestoreIntoServer(context);
      const CheckReport restored = RestoreDatabase(file_, context.board.database_file(), options_);
      for (const Problem& p : restored.problems) std::cout << "kept: " << p.text << "\n";
      std::cout << "restored " << restored.entries << " entries from " << file_ << " to "
                << context.board.database_file().string() << "\n";
      return 0;
    } catch (const RestoreRefused& refused) {
      for (const Problem& p : refused.report().problems) std::cout << p.text << "\n";
      throw;
    }
  }

 private:
  int RestoreIntoServer(CommandContext& context) {
    Progress progress("restore", "entries");
    std::vector<Problem> left_behind;
    const CopyReport report = operators::RestoreIntoServer(file_, context.connection, progress,
                                                           context.stop, options_, &left_behind);
    for (const Problem& p : left_behind) std::cout << "left behind: " << p.text << "\n";
    std::cout << "restored " << report.entries << " entries, " << report.hidden
              << " hidden entries, " << report.bans << " bans and " << report.origins
              << " entry origins from " << file_ << " to the server's board\n";
    // (The file was checked before; problems here would be the copy's own.)
    for (const Problem& p : report.check.problems) std::cout << p.text << "\n";
    if (report.ok()) return 0;
    std::cerr << "vorel restore: the server's board has " << report.target_entries
              << " entries and " << report.check.problems.size() << " problems after the restore"
              << std::endl;
    return 1;
  }

  std::string file_;
  RestoreOptions options_;
};

}  // namespace

std::unique_ptr<Command> MakeRestoreCommand(CLI::App& app) {
  return std::make_unique<RestoreCommand>(app);
}

}  // namespace vorel::operators
