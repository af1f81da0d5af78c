// The board's own counts that the platform and the module keep (saves by
// result, shared commits, the database, pages worked out afresh), in one
// place so a module that is unloaded leaves none behind, and the reading
// another page shows of the saves (totals and the last hour's, kept in
// per-minute steps). Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/tallies.h"

namespace vorel::tallies {

// What became of a save, as a visitor's answer tells it.
enum class SaveResult : std::size_t {
  kStored,
  kBadInput,      // a field too long, an empty entry, no such entry to answer, ...
  kRateLimited,   // the address saved as often as it may
  kBanned,        // a ban matches
  kCrossSite,     // posted from another site's page
  kRepeated,      // the same entry again a moment later: nothing stored
  kTooManyLinks,  // more web links than the board takes
  kDiskFull,      // the database has no room
  kUnavailable,   // the database could not be reached or gave up for now
  kUnconfirmed,   // a commit whose outcome is not known
  kFailed,        // any other failure of the server's
};
inline constexpr std::size_t kSaveResults = 11;
// The label values of SaveResult, in its order.
inline constexpr std::array<std::string_view, kSaveResults> kSaveResultNames{
    "stored",         "bad_input", "rate_limited",         "banned",      "cross_site", "repeated",
    "too_many_links", "disk_full", "database_unavailable", "unconfirmed", "failed"};

// Counts one save's result: once per save, where it is known.
void CountSave(SaveResult result);

// The saves' figures for a status page.
struct SaveFigures {
  std::array<std::uint64_t, kSaveResults> total{};      // since the start, by SaveResult
  std::array<std::uint64_t, kSaveResults> last_hour{};  // in this minute and the 59 before it
};
SaveFigures ReadSaveFigures();

// The database's failures, by DatabaseError's kind (failure, full,
// unavailable, unconfirmed), counted where each is made.
extern const CounterFamily kDatabaseFailures;
// Statements a PostgreSQL server ended at the statement timeout, or whose
// answer never came.
extern const CounterFamily kStatementTimeouts;
// The database connections open (in use or idle in the pool), counted by
// the engine connections themselves.
extern const GaugeFamily kOpenConnections;
// Reads of the table's version row, and on PostgreSQL their round trip.
extern const CounterFamily kVersionReads;
extern const HistogramFamily kPostgresVersionReadSeconds;

// Shared commits: their count, saves in each, their time, and the time each
// save waited for its commit (its work included).
extern const CounterFamily kCommits;
extern const HistogramFamily kSavesPerCommit;
extern const HistogramFamily kCommitSeconds;
extern const HistogramFamily kCommitWaitSeconds;

// Board pages worked out afresh (not kept), and the time each took.
extern const HistogramFamily kPageRenderSeconds;

}  // namespace vorel::tallies
