// vorel restore FILE: the backup FILE in place of the board's database,
// only when it checks clean and no server runs on the board
// (database_restore.h).
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/database_restore.h"

namespace vorel::operators {
namespace {

class RestoreCommand : public Command {
 public:
  explicit RestoreCommand(CLI::App& app) {
    app.add_option("FILE", file_, "The backup to put in place")->required();
  }

  int Run(CommandContext& context) override {
    try {
      const std::int64_t entries = RestoreDatabase(file_, context.board.database_file());
      std::cout << "restored " << entries << " entries from " << file_ << " to "
                << context.board.database_file().string() << "\n";
      return 0;
    } catch (const RestoreRefused& refused) {
      for (const Problem& p : refused.report().problems) std::cout << p.text << "\n";
      throw;
    }
  }

 private:
  std::string file_;
};

}  // namespace

std::unique_ptr<Command> MakeRestoreCommand(CLI::App& app) {
  return std::make_unique<RestoreCommand>(app);
}

}  // namespace vorel::operators
