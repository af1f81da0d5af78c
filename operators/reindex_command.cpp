// vorel reindex: builds the board's search index afresh, with a progress
// line; searches answer "search is being prepared" until it is done.
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/progress.h"
#include "operators/search_index_build.h"
#include "store/search_index.h"

namespace vorel::operators {
namespace {

// Fewer, larger writes make fewer segments for the index to merge.
constexpr std::int64_t kEntriesAStep = 20000;

class ReindexCommand : public Command {
 public:
  explicit ReindexCommand(CLI::App&) {}

  int Run(CommandContext& context) override {
    store::RestartSearchIndex(context.connection);
    Progress progress("reindex", "entries");
    const std::int64_t indexed = BuildSearchIndex(context.connection, kEntriesAStep,
                                                  [&](std::int64_t done, std::int64_t total) {
                                                    context.stop.Check();
                                                    progress.SetTotal(total);
                                                    progress.Reach(done);
                                                  });
    progress.Finish();
    std::cout << "indexed " << indexed << (indexed == 1 ? " entry" : " entries") << "\n";
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeReindexCommand(CLI::App& app) {
  return std::make_unique<ReindexCommand>(app);
}

}  // namespace vorel::operators
