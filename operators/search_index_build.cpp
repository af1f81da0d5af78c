#include "operators/search_index_build.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "base/one_line.h"
#include "db/database_error.h"
#include "store/message_table.h"
#include "store/search_index.h"
#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::operators {
namespace {

// While serving, a step holds the board's writer for a fraction of a second.
constexpr std::int64_t kServedEntriesAStep = 2000;

// A step's entries as progress reaches a tenth of the whole.
class TenthsLog {
 public:
  void operator()(std::int64_t done, std::int64_t total) {
    const std::int64_t tenth = total > 0 ? done * 10 / total : 10;
    if (tenth <= logged_) return;
    logged_ = tenth;
    std::cerr << "vorel: search index: " << done << " of " << total << " entries\n" << std::flush;
  }

 private:
  std::int64_t logged_ = 0;
};

struct StopAsked {};

}  // namespace

std::int64_t BuildSearchIndex(db::Connection& board, std::int64_t entries_a_step,
                              const std::function<void(std::int64_t, std::int64_t)>& after_step) {
  const std::int64_t total = store::ReadWholeNumber(board, store::kCountEntries);
  std::int64_t done = 0;
  for (;;) {
    const store::SearchBuild step = store::BuildSearchIndexStep(board, entries_a_step);
    done += step.indexed;
    if (step.ready) break;
    after_step(done, std::max(total, done));
  }
  store::CatchUpSearchIndex(board);
  return done;
}

BackgroundSearchBuild::BackgroundSearchBuild(std::string connect_string)
    : thread_([this, connect_string = std::move(connect_string)] { Run(connect_string); }) {}

BackgroundSearchBuild::~BackgroundSearchBuild() {
  stop_ = true;
  thread_.join();
}

void BackgroundSearchBuild::Run(const std::string& connect_string) {
  // A failed step (a statement timed out on a busy server) is tried again
  // a few times before the build gives up until the next start.
  for (int attempt = 0; attempt < 5 && !stop_; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(attempt));
    if (TryBuild(connect_string)) return;
  }
}

bool BackgroundSearchBuild::TryBuild(const std::string& connect_string) {
  try {
    db::Connection board;
    board.Open(connect_string);
    // A board not made yet gets its tables at its first page or save, and
    // its index, empty, with them. An existing board is brought to the
    // newest schema here (as its first page would), its index then built.
    if (!board.HasTable("sort")) return true;
    store::EnsureMessageTable(board);
    if (store::SearchIndexReady(board)) return true;
    std::cerr << "vorel: search index: building\n" << std::flush;
    TenthsLog log;
    const std::int64_t indexed =
        BuildSearchIndex(board, kServedEntriesAStep, [&](std::int64_t done, std::int64_t total) {
          if (stop_) throw StopAsked{};
          log(done, total);
        });
    std::cerr << "vorel: search index: ready, " << indexed
              << (indexed == 1 ? " entry\n" : " entries\n") << std::flush;
  } catch (const StopAsked&) {
  } catch (const db::DatabaseError& e) {
    std::cerr << "vorel: search index: "
              << OnOneLine(std::string(e.what()) + " " + e.detail(), OneLine::kMessage) << "\n";
    return false;
  } catch (const std::exception& e) {
    std::cerr << "vorel: search index: " << e.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace vorel::operators
