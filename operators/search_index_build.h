// Building a board's search index to the end (store/search_index.h), a
// step of a few thousand entries at a time, telling how far it is after
// each step: for `vorel reindex`, and for `vorel serve`, which builds a
// board's index in the background at start. Runs on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "db/connection.h"

namespace vorel::operators {

// Builds until the index is ready, `entries_a_step` entries a write (the
// board's writer waits for each), `after_step(done, total)` after each
// step (its throw ends the build, which the next one goes on with); the
// entries indexed. REQUIRES: no transaction under way on `board`. Throws
// DatabaseError.
std::int64_t BuildSearchIndex(db::Connection& board, std::int64_t entries_a_step,
                              const std::function<void(std::int64_t, std::int64_t)>& after_step);

// A build on a thread of its own with its own connection, when the board's
// index is not ready: progress and failures go to standard error as log
// lines ("search index: 100000 of 1000000 entries"), a failed attempt
// tried again a few times; asked to stop when let go, it ends after its
// step.
class BackgroundSearchBuild {
 public:
  explicit BackgroundSearchBuild(std::string connect_string);
  ~BackgroundSearchBuild();
  BackgroundSearchBuild(const BackgroundSearchBuild&) = delete;
  BackgroundSearchBuild& operator=(const BackgroundSearchBuild&) = delete;

 private:
  void Run(const std::string& connect_string);
  // One attempt; false when it failed and may be tried again.
  bool TryBuild(const std::string& connect_string);

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace vorel::operators
