// vorel check [--json]: the schema version of the board's tables, then the
// problems of its database, one line each (board_check.h); exit code 1 when
// there is any.
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "operators/board_check.h"
#include "operators/command.h"
#include "store/schema_version.h"

namespace vorel::operators {
namespace {

class CheckCommand : public Command {
 public:
  explicit CheckCommand(CLI::App& app) {
    // CLI11 keeps a reference to json_ and writes it while parsing, so the command must stay at
    // one address until then; the unique_ptr of MakeCheckCommand sees to that.
    app.add_flag("--json", json_,
                 "One JSON object: schema_version, entries, ok and the problems");
  }

  int Run(CommandContext& context) override {
    Progress progress("check", "entries");
    const std::int64_t schema = store::SchemaVersion(context.connection);
    const CheckReport report = CheckBoard(context.connection, progress, context.stop);
    if (json_) {
      // The ordered kind of JSON keeps the keys in the order they are added here, where the plain
      // one would sort them by name.
      nlohmann::ordered_json problems = nlohmann::ordered_json::array();
      for (const Problem& p : report.problems) {
        // A problem that belongs to no single entry has no id and gets a null, so each object
        // carries the same three keys.
        problems.push_back({{"kind", p.kind},
                            {"id", p.id ? nlohmann::ordered_json(*p.id) : nullptr},
                            {"text", p.text}});
      }
      const nlohmann::ordered_json out = {{"schema_version", schema},
                                           {"entries", report.entries},
                                           {"ok", report.ok()},
                                           {"problems", problems}};
      std::cout << out.dump() << "\n";
    } else {
      std::cout << CheckText(schema, report);
    }
    // The count goes to standard error in both forms, which leaves standard output as one JSON
    // object for a program that reads it. The exit code follows the same ok().
    if (!report.ok()) {
      std::cerr << "vorel check: " << report.problems.size() << " problems in " << report.entries
                << " entries" << std::endl;
    }
    return report.ok() ? 0 : 1;
  }

 private:
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand(CLI::App& app) {
  return std::make_unique<CheckCommand>(app);
}

}  // namespace vorel::operators
