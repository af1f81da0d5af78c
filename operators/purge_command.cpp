// vorel purge --address A [--since SPAN] [--reason TEXT]: hides every entry
// posted from the client address A in the last SPAN (7d, 12h, ...; without
// it, every one whose address is still kept), store/hidden_entries.h.
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/shell_actor.h"
#include "base/time_span.h"
#include "store/hidden_entries.h"

namespace vorel::operators {
namespace {

class PurgeCommand : public Command {
 public:
  explicit PurgeCommand(CLI::App& app) {
    app.add_option("--address", address_, "The client address whose entries are hidden")
        ->required();
    app.add_option("--since", since_, "Only entries of this last span: 90s, 30m, 12h, 7d")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
              return ParseTimeSpan(text) ? "" : "expected a number and s, m, h or d, such as 7d";
            },
            "SPAN"));
    app.add_option("--reason", reason_, "Why, for the operators' own record")->default_str("purge");
  }

  int Run(CommandContext& context) override {
    const std::string who = ShellUser();
    const store::Actor actor = ShellActor(who);
    const std::int64_t since = since_.empty() ? 0 : actor.now - *ParseTimeSpan(since_);
    const std::vector<std::int64_t> ids =
        store::HideEntriesFrom(context.connection, address_, since, reason_, actor);
    std::cout << "hid " << ids.size() << (ids.size() == 1 ? " entry" : " entries")
              << " posted from " << address_;
    for (std::size_t i = 0; i < ids.size(); ++i) std::cout << (i == 0 ? ": " : ", ") << ids[i];
    std::cout << "\n";
    return 0;
  }

 private:
  std::string address_;
  std::string since_;
  std::string reason_ = "purge";
};

}  // namespace

std::unique_ptr<Command> MakePurgeCommand(CLI::App& app) {
  return std::make_unique<PurgeCommand>(app);
}

}  // namespace vorel::operators
