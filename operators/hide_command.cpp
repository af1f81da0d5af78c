// vorel hide ID... [--reason TEXT] and vorel unhide ID... [--reason TEXT]: hides entries,
// or shows them again, all or (for an ID that names no entry) none
// (store/hidden_entries.h). The board's next view shows the change.
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/shell_actor.h"
#include "store/hidden_entries.h"

namespace vorel::operators {
namespace {

std::string IdList(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (const std::int64_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text;
}

class HideCommand : public Command {
 public:
  HideCommand(CLI::App& app, bool hide) : hide_(hide) {
    app.add_option("ID", ids_, hide ? "The entries to hide" : "The entries to show again")
        ->required()
        ->check(CLI::PositiveNumber);
    app.add_option("--reason", reason_, "Why, for the moderation log");
  }

  int Run(CommandContext& context) override {
    const std::string who = ShellUser();
    if (hide_) {
      store::HideEntries(context.connection, ids_, reason_, ShellActor(who));
    } else {
      store::UnhideEntries(context.connection, ids_, reason_, ShellActor(who));
    }
    std::cout << (hide_ ? "hid " : "showed again ") << ids_.size()
              << (ids_.size() == 1 ? " entry: " : " entries: ") << IdList(ids_) << "\n";
    return 0;
  }

 private:
  bool hide_;
  std::vector<std::int64_t> ids_;
  std::string reason_;
};

}  // namespace

std::unique_ptr<Command> MakeHideCommand(CLI::App& app) {
  return std::make_unique<HideCommand>(app, true);
}

std::unique_ptr<Command> MakeUnhideCommand(CLI::App& app) {
  return std::make_unique<HideCommand>(app, false);
}

}  // namespace vorel::operators
