// The commands of `vorel`, one table: serve, register and unregister, and
// the operator's commands (backup, check, restore, export, import, ...)
// over the database `vorel serve` uses, also while it runs. AddCommands
// registers each as a subcommand of `app`, with what its need asks for (the
// --data and --connect-string options of a board), and vorel's own
// --registry; after parsing, Run does the one the command line named. Used
// by the main thread.
#pragma once

#include <memory>
#include <optional>

namespace CLI {
class App;
}

namespace vorel::operators {

class OperatorCommands {
 public:
  virtual ~OperatorCommands() = default;
  // The exit code of the command the command line named, having
  // printed what it did or one line saying why it failed; nullopt when it
  // named none.
  virtual std::optional<int> Run() = 0;
};

std::unique_ptr<OperatorCommands> AddCommands(CLI::App& app);

}  // namespace vorel::operators
