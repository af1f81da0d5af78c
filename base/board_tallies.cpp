/*
 * Counts saves in two places and defines the metric families that other code counts into.
 * CountSave adds each result to a counter of totals since the start and to a ring of sixty
 * one-minute slots; ReadSaveFigures copies the totals and sums the slots that fall in the last
 * hour. Nothing sweeps the ring: a slot is cleared when a new minute first writes to it, and until
 * then its minute stamp keeps it out of the sum. The lock covers the ring alone, so a reading may
 * show a save in the totals a moment before the last hour has it.
 */
#include "base/board_tallies.h"

#include <atomic>
#include <mutex>

#include "base/clock.h"

namespace vorel::tallies {
namespace {

constexpr std::array<std::string_view, 4> kFailureKinds{"failure", "full", "unavailable",
                                                        "unconfirmed"};
// Upper bounds doubling from 1 to 256: a commit of 3 saves falls between the bounds 2 and 4.
constexpr std::array<double, 9> kSaveCounts{1, 2, 4, 8, 16, 32, 64, 128, 256};

const CounterFamily kSaves("vorel_saves_total", "Saves by what became of them",
                           {{"result", kSaveResultNames}});

// The last hour's saves: per minute, the minute it counts and its counts
// by result. Saves are few beside views and already meet at their commit,
// so one lock here costs no page view anything.
struct MinuteSteps {
  std::mutex mu;
  // A slot not yet used holds minute 0, which lies in 1970 and so outside the hour of a
  // present-day clock.
  std::array<std::int64_t, 60> minute{};                             // guarded by mu
  std::array<std::array<std::uint64_t, kSaveResults>, 60> counts{};  // guarded by mu
};

MinuteSteps& Steps() {
  // Made once, on first use, and never deleted, so no destructor at exit can take the mutex from
  // under a thread still counting.
  static MinuteSteps* steps = new MinuteSteps;  // lives as long as the process
  return *steps;
}

}  // namespace

const CounterFamily kDatabaseFailures("vorel_database_failures_total",
                                      "Failures of the database by kind",
                                      {{"kind", kFailureKinds}});
const CounterFamily kStatementTimeouts(
    "vorel_database_statement_timeouts_total",
    "Statements a PostgreSQL server ended at the statement timeout, or whose answer never came");
const GaugeFamily kOpenConnections("vorel_database_connections_open",
                                   "Database connections open, in use or idle");
const CounterFamily kVersionReads("vorel_version_reads_total",
                                  "Reads of the table's version row (one serves the views "
                                  "a worker took in meanwhile)");
const HistogramFamily kPostgresVersionReadSeconds(
    "vorel_postgres_version_read_duration_seconds",
    "Round trip of a read of the version row on PostgreSQL", kSecondsBounds);
const CounterFamily kCommits("vorel_commits_total", "Shared commits of saves");
const HistogramFamily kSavesPerCommit("vorel_commit_saves", "Saves one shared commit held",
                                      kSaveCounts);
const HistogramFamily kCommitSeconds("vorel_commit_duration_seconds", "Time a shared commit took",
                                     kSecondsBounds);
const HistogramFamily kCommitWaitSeconds("vorel_save_commit_wait_duration_seconds",
                                         "Time a save waited for its commit, its own work included",
                                         kSecondsBounds);
const HistogramFamily kPageRenderSeconds("vorel_page_render_duration_seconds",
                                         "Board pages worked out afresh and the time each took",
                                         kSecondsBounds);

void CountSave(SaveResult result) {
  const auto index = static_cast<std::size_t>(result);
  kSaves.Add({index});
  const std::int64_t minute = clock::UnixNow() / 60;
  MinuteSteps& steps = Steps();
  std::lock_guard lock(steps.mu);
  // Minute 29000125 goes to slot 25, as minute 29000065 did an hour before.
  const auto slot = static_cast<std::size_t>(minute % 60);
  // Another stamp means the counts belong to an earlier use of the slot; without the reset they
  // would be added to this minute's.
  if (steps.minute[slot] != minute) {
    steps.minute[slot] = minute;
    steps.counts[slot] = {};
  }
  ++steps.counts[slot][index];
}

SaveFigures ReadSaveFigures() {
  SaveFigures figures;
  const std::vector<std::uint64_t> totals = kSaves.Totals();
  // Relies on Totals() listing the results in the order of kSaveResultNames, which is the order of
  // SaveResult.
  for (std::size_t i = 0; i < kSaveResults; ++i) figures.total[i] = totals[i];
  const std::int64_t now = clock::UnixNow() / 60;
  MinuteSteps& steps = Steps();
  std::lock_guard lock(steps.mu);
  for (std::size_t slot = 0; slot < 60; ++slot) {
    // Keeps the minutes now - 59 to now: at minute 1000, 941 counts and 940 does not. A stamp
    // later than now can be there when the clock was set back.
    if (steps.minute[slot] <= now - 60 || steps.minute[slot] > now) continue;
    for (std::size_t i = 0; i < kSaveResults; ++i) figures.last_hour[i] += steps.counts[slot][i];
  }
  return figures;
}

}  // namespace vorel::tallies
