// vorel posts [--last N] [--address A] [--name NAME] [--json]: the newest
// entries, newest first, each with its ID, time, poster, client address,
// topic and the start of its message (store/recent_posts.h).
#include <CLI/CLI.hpp>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/one_line.h"
#include "operators/command.h"
#include "store/recent_posts.h"

namespace vorel::operators {
namespace {

constexpr std::size_t kExcerptCharacters = 60;

class PostsCommand : public Command {
 public:
  explicit PostsCommand(CLI::App& app) {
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
      const std::string excerpt = store::MessageExcerpt(post.message, kExcerptCharacters);
      if (json_) {
        const nlohmann::ordered_json line = {
            {"id", post.id},
            {"time", post.added},
            {"name", post.name},
            {"mail", post.mail},
            {"address", post.address.empty() ? nlohmann::ordered_json()
                                             : nlohmann::ordered_json(post.address)},
            {"topic", post.topic},
            {"message", excerpt},
            {"hidden", post.hidden}};
        std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
      } else {
        std::cout << post.id << "  " << post.added << "  "
                  << OnOneLine(post.name, OneLine::kTypedText) << " <"
                  << OnOneLine(post.mail, OneLine::kTypedText) << ">  "
                  << (post.address.empty() ? "-" : post.address) << "  "
                  << OnOneLine(post.topic, OneLine::kTypedText) << ": "
                  << OnOneLine(excerpt, OneLine::kTypedText) << (post.hidden ? "  [hidden]" : "")
                  << "\n";
      }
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
