// Saving in process, no sockets: one new thread per iteration by a poster
// with about range(1) earlier entries on a generated board of range(0)
// entries, synchronous=FULL as served. A save raises its poster's count
// once, however many earlier entries they have.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "bench/board_generator.h"
#include "db/connection.h"
#include "db/recordset.h"
#include "base/testing/temp_folder.h"
#include "store/save_entry.h"

namespace vorel::bench {
namespace {

// One generated board per size, made on first use, kept for the run and
// removed at its end. Thread-safe.
const std::string& ConnectStringFor(std::int64_t entries) {
  static vorel::testing::TempFolder folder;
  static std::map<std::int64_t, std::string> boards;
  static std::mutex mu;  // a benchmark's threads start together
  std::lock_guard lock(mu);
  auto it = boards.find(entries);
  if (it != boards.end()) return it->second;
  const std::filesystem::path file = folder.path() / ("board" + std::to_string(entries) + ".db");
  WriteBoard(file, entries);
  return boards.emplace(entries, "Provider=SQLite; Data Source=" + file.string()).first->second;
}

// The generated poster whose count of entries is nearest `rows`.
store::PostedEntry PosterWith(const std::string& connect, std::int64_t rows,
                              std::int64_t& found_rows) {
  db::Connection db;
  db.Open(connect);
  db::Recordset rs;
  rs.Open(
      "SELECT NAME, MAIL, count(*) FROM sort GROUP BY NAME, MAIL ORDER BY abs(count(*) - ?) "
      "LIMIT 1",
      db, db::CursorType::kKeyset, db::LockType::kReadOnly, -1, {Value(rows)});
  store::PostedEntry entry;
  entry.name = rs.Fields(0).value().ToText();
  entry.mail = rs.Fields(1).value().ToText();
  found_rows = rs.Fields(2).value().AsInteger();
  entry.topic = "請問 ASP 的問題";
  entry.message = "Recordset 的 Update 要怎麼用？\r\n謝謝";
  entry.quest = "ASP";
  entry.pro = "SQL";
  return entry;
}

void BM_SaveNewThread(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  std::int64_t rows = 0;
  const store::PostedEntry entry = PosterWith(connect, state.range(1), rows);
  for (auto _ : state) {
    const store::SaveOutcome outcome = store::SaveEntry(connect, entry);
    if (!outcome.saved) state.SkipWithError("the save failed");
  }
  state.counters["earlier_entries"] = static_cast<double>(rows);
}

BENCHMARK(BM_SaveNewThread)
    ->Args({100000, 2500})
    ->Args({1000000, 100})
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The same with the board's checks on, as a visitor's save runs them (from
// one address, the rate limit off): the same-entry check comes first.
void BM_SaveNewThreadChecked(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  std::int64_t rows = 0;
  store::PostedEntry entry = PosterWith(connect, state.range(1), rows);
  store::SaveGuard guard;
  guard.address = "127.0.0.1";
  guard.rate_limit = {};
  std::int64_t n = 0;
  for (auto _ : state) {
    entry.message = "checked save " + std::to_string(++n);  // never the same entry
    guard.now = static_cast<std::int64_t>(std::time(nullptr));
    const store::SaveOutcome outcome = store::SaveEntry(connect, entry, guard);
    if (!outcome.saved) state.SkipWithError("the save failed");
  }
  state.counters["earlier_entries"] = static_cast<double>(rows);
}

BENCHMARK(BM_SaveNewThreadChecked)
    ->Args({1000000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Posters of their first entry saving at once, as the server's write pool
// runs them: each thread saves one new thread after another, from one
// address (the board's checks on), and saves that meet share a commit.
void BM_SaveFirstEntriesTogether(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(1000);
  store::SaveGuard guard;
  guard.address = "127.0.0.1";
  guard.rate_limit = {};
  std::int64_t n = 0;
  for (auto _ : state) {
    store::PostedEntry entry;
    entry.name = "together" + std::to_string(state.thread_index()) + "x" + std::to_string(++n);
    entry.mail = entry.name + "@example.com";
    entry.topic = "benchmark";
    entry.message = "one save of the benchmark";
    entry.quest = "ASP";
    entry.pro = "SQL";
    guard.now = static_cast<std::int64_t>(std::time(nullptr));
    const store::SaveOutcome outcome = store::SaveEntry(connect, entry, guard);
    if (!outcome.saved) state.SkipWithError("the save failed");
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SaveFirstEntriesTogether)
    ->Threads(1)
    ->Threads(16)
    ->Threads(64)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace
}  // namespace vorel::bench

BENCHMARK_MAIN();
