// vorel posts [--last N] [--address A] [--name NAME] [--json]: the newest
// entries, newest first, each with its ID, time, poster, client address,
// topic and the start of its message (store/recent_posts.h).
#include <CLI/CLI.hpp>
#include <iostream>

#include "operators/command.h"
#include "operators/post_lines.h"
#include "store/recent_posts.h"

namespace vorel::operators {
namespace {

class PostsCommand : public Command {
 public:
  explicit PostsCommand(CLI::App& app) {
    // The default shown in the help is the value filter_.last holds at this moment. Negative
    // numbers are refused while parsing; 0 passes.
    app.add_option("--last", filter_.last, "How many of the newest entries")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--address", address_, "Only those posted from this client address");
    app.add_option("--name", name_, "Only those with this name (exactly)");
    app.add_flag("--json", json_, "One JSON object per line");
  }

  int Run(CommandContext& context) override {
    if (!address_.empty()) filter_.address = address_;
    if (!name_.empty()) filter_.name = name_;
    for (const store::PostSummary& post : store::RecentPosts(context.connection, filter_)) {
      PrintPost(post, json_, std::cout);
    }
    return 0;
  }

 private:
  store::PostFilter filter_;
  std::string address_;
  std::string name_;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakePostsCommand(CLI::App& app) {
  return std::make_unique<PostsCommand>(app);
}

}  // namespace vorel::operators
