/*
 * Reads the version row with one select, and lets requests answered on the same thread share that
 * read. The request path looks in a per-thread cache keyed by the connection's location and hands
 * it the plain read to run when a fresh one is needed. The cache is thread_local, so it takes no
 * lock.
 */
#include "store/table_version.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/board_tallies.h"
#include "store/statement_runs.h"
#include "store/statements.h"

namespace vorel::store {

std::optional<TableVersion> ReadTableVersion(db::Connection& db) {
  db::Recordset rs;
  const auto began = std::chrono::steady_clock::now();
  OpenForReading(rs, kSelectVersion, db);
  tallies::kVersionReads.Add({});
  if (db.dialect() == db::Dialect::kPostgres) {
    tallies::kPostgresVersionReadSeconds.Observe({}, tallies::SecondsSince(began));
  }
  // The read is already tallied here, so one that finds no row counts too.
  if (rs.Eof()) return std::nullopt;
  TableVersion version;
  // Positions follow the column order in kSelectVersion; a NULL column reads as 0.
  version.stamp = rs.Fields(0).value().ToInteger().value_or(0);
  version.version = rs.Fields(1).value().ToInteger().value_or(0);
  version.entries = rs.Fields(2).value().ToInteger().value_or(0);
  version.reorders = rs.Fields(3).value().ToInteger().value_or(0);
  return version;
}

namespace {

// A database's location as the thread's last read keeps it: plain
// characters, so that the module keeping it can be unloaded while the
// thread lives on. A longer location is read afresh every time.
struct KeptLocation {
  std::size_t size = 0;
  char text[512];

  static std::optional<KeptLocation> Of(std::string_view location) {
    KeptLocation kept;
    // A location of exactly 512 characters still fits; one of 513 gives nullopt.
    if (location.size() > sizeof kept.text) return std::nullopt;
    std::copy(location.begin(), location.end(), kept.text);
    kept.size = location.size();
    return kept;
  }
  bool operator==(const KeptLocation& other) const {
    // Only the first `size` characters count, since the rest of `text` is never set.
    return std::string_view(text, size) == std::string_view(other.text, other.size);
  }
};

using LastVersionRead = ArrivalCache<KeptLocation, std::optional<TableVersion>>;
// A member with a destructor, such as std::string, would have to be destroyed at thread exit.
static_assert(std::is_trivially_destructible_v<LastVersionRead>);
thread_local LastVersionRead last_read;

}  // namespace

std::optional<TableVersion> ReadTableVersionForRequest(db::Connection& db, ReadReuse reuse) {
  const std::optional<KeptLocation> location = KeptLocation::Of(db.location());
  if (!location) return ReadTableVersion(db);
  return last_read.Get(*location, reuse, [&db] { return ReadTableVersion(db); });
}

std::int64_t CountEntries(db::Connection& db) { return ReadWholeNumber(db, kCountEntries); }

}  // namespace vorel::store
