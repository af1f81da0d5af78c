// vorel search WORDS... [--last N] [--json]: the entries the board's search
// finds for the words (store/entry_search.h, the search page's rule: every
// word, "..." a phrase, name: and line:), newest first, printed as `vorel
// posts` prints entries; then, on standard error, how many were found.
#include <CLI/CLI.hpp>
#include <iostream>
#include <variant>

#include "base/search_query.h"
#include "operators/command.h"
#include "operators/operator_error.h"
#include "operators/post_lines.h"
#include "store/entry_search.h"
#include "store/recent_posts.h"
#include "store/store_errors.h"

namespace vorel::operators {
namespace {

std::string FaultText(SearchQueryFault fault) {
  switch (fault) {
    case SearchQueryFault::kTooLong:
      return "the search is too long (at most " + std::to_string(kSearchQueryMaxCharacters) +
             " characters)";
    case SearchQueryFault::kTooManyWords:
      return "the search has too many words (at most " + std::to_string(kSearchQueryMaxWords) +
             ")";
    case SearchQueryFault::kUnclosedQuote:
      return "a quotation mark in the search is not closed";
  }
  // Reached only by a value outside the cases above, each of which returns.
  return "the search cannot be read";
}

class SearchCommand : public Command {
 public:
  // The options are bound to the members by reference, so parsing fills them before Run, and the
  // object has to outlive the parse.
  explicit SearchCommand(CLI::App& app) {
    app.add_option("WORDS", words_, "The words to find (quote a phrase: '\"two words\"')")
        ->required();
    app.add_option("--last", last_, "How many of the newest hits")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--json", json_, "One JSON object per line");
  }

  int Run(CommandContext& context) override {
    std::string typed;
    // The shell has already taken off its own quotes, so the arguments red and "two words" join
    // to: red two words. A phrase therefore needs quotation marks inside the argument.
    for (const std::string& word : words_) typed += (typed.empty() ? "" : " ") + word;
    auto parsed = ParseSearchQuery(typed);
    // The parse gives either a query or a fault; past this check std::get below cannot throw.
    if (const SearchQueryFault* fault = std::get_if<SearchQueryFault>(&parsed)) {
      throw OperatorError(FaultText(*fault));
    }
    store::SearchResult result;
    try {
      result = store::SearchEntries(context.connection, std::get<SearchQuery>(parsed), 0, last_);
    } catch (const store::SearchNotReady& e) {
      // An index still being built becomes an ordinary refusal that says to try again.
      throw OperatorError(std::string(e.what()) + "; try again shortly");
    }
    std::vector<std::int64_t> ids;
    // The hits serve only for their IDs, since PrintPost needs summaries, which are fetched next;
    // an ID that gives no integer becomes 0.
    for (const store::MessageRow& row : result.rows) ids.push_back(row.id.ToInteger().value_or(0));
    for (const store::PostSummary& post : store::PostsWithIds(context.connection, ids)) {
      PrintPost(post, json_, std::cout);
    }
    // On standard error, so that piped --json output holds nothing but entries. With a count of 50
    // and more to come it reads "more than 50 entries found"; the singular is kept for exactly
    // one.
    std::cerr << (result.more ? "more than " : "") << result.count
              << (result.count == 1 && !result.more ? " entry" : " entries") << " found\n";
    return 0;
  }

 private:
  std::vector<std::string> words_;
  // Set before the constructor body runs, so capture_default_str shows 50 in the help.
  std::int64_t last_ = 50;
  bool json_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeSearchCommand(CLI::App& app) {
  return std::make_unique<SearchCommand>(app);
}

}  // namespace vorel::operators
