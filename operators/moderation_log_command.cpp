// vorel moderation-log [--last N] [--json]: the newest records of the
// moderation log, newest first: when, who, what, its target and the reason
// (store/moderation_log.h).
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/one_line.h"
#include "base/value.h"
#include "operators/command.h"
#include "store/moderation_log.h"

namespace vorel::operators {
namespace {

// Prints the records in the order the store hands them over; --last goes to the store as the limit
// and --json only changes the form of a line.
class ModerationLogCommand : public Command {
 public:
  explicit ModerationLogCommand(CLI::App& app) {
    // The option writes straight into last_, so this object has to outlive the parse. Zero passes
    // the check; a negative number is refused while parsing.
    app.add_option("--last", last_, "How many of the newest records")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", json_, "One JSON object per line");
  }

  int Run(CommandContext& context) override {
    for (const store::ModerationRecord& record :
         store::RecentModeration(context.connection, last_)) {
      const std::string at = Value(clock::LocalTimeOf(record.at)).ToText();
      if (json_) {
        const nlohmann::ordered_json line = {{"id", record.id},         {"time", at},
                                             {"who", record.who},       {"action", record.action},
                                             {"target", record.target}, {"reason", record.reason}};
        // An indent of -1 keeps the object on one line, and bytes that aren't UTF-8 are replaced,
        // where the default handler would throw midway through the list.
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      } else {
        // An empty reason takes its two separating spaces with it, so the line doesn't end in
        // blanks.
        std::cout << at << "  " << OnOneLine(record.who, OneLine::kTypedText) << "  "
                  << record.action << "  " << OnOneLine(record.target, OneLine::kTypedText)
                  << (record.reason.empty() ? ""
                                            : "  " + OnOneLine(record.reason, OneLine::kTypedText))
                  << "\n";
      }
    }
    return 0;
  }

 private:
  std::int64_t last_ = 50;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeModerationLogCommand(CLI::App& app) {
  return std::make_unique<ModerationLogCommand>(app);
}

}  // namespace vorel::operators
