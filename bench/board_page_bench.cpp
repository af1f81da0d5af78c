// Building board pages in process, no sockets: the whole page cold (worked
// out from the table, with the listing's anchors kept or found afresh) and
// warm (kept for the table's version), on boards of
// 10^3, 10^5 and 10^6 entries, the page's database steps one by one, and
// the first page right after a save, plain and with its gzip form.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/board_generator.h"
#include "component/board_page.h"
#include "component/board_page_cache.h"
#include "http/body_chunks.h"
#include "http/gzip_cache.h"
#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/recordset.h"
#include "pagehost/testing/fake_page.h"
#include "base/testing/temp_folder.h"
#include "pages/ranking_panel.h"
#include "store/listing_anchors.h"
#include "store/message_table.h"
#include "store/ranking_groups.h"
#include "store/save_entry.h"
#include "store/statements.h"
#include "store/table_version.h"

namespace vorel::bench {
namespace {

// Every render passes these same settings, and the page's entity tag is computed from them too.
const pages::ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};

// One generated board per size, made on first use, kept for the run.
const std::string& ConnectStringFor(std::int64_t entries) {
  // Allocated once and never deleted, so the folder and the strings handed out stay valid until
  // the process ends. There is no lock: call this from one thread at a time.
  static auto* folder = new vorel::testing::TempFolder;
  static auto* boards = new std::map<std::int64_t, std::string>;
  auto it = boards->find(entries);
  if (it != boards->end()) return it->second;
  const std::filesystem::path file = folder->path() / ("board" + std::to_string(entries) + ".db");
  WriteBoard(file, entries);
  // A map's nodes do not move, so a reference returned earlier survives the adding of other sizes.
  return boards->emplace(entries, "Provider=SQLite; Data Source=" + file.string()).first->second;
}

// range(0): entries; range(1): 0 first page, 1 middle page, 2 last page.
std::int64_t CursorFor(const benchmark::State& state) {
  const std::int64_t entries = state.range(0);
  // A cursor is the ordinal of its page's last slot, so the count is rounded up to a multiple of
  // 30: 1000 entries give 1020, a page that skips 990 and holds 10.
  const std::int64_t last = (entries + 29) / 30 * 30;
  switch (state.range(1)) {
    case 0:
      return 30;
    case 1:
      // Whole pages in half the board, plus one: for 1000 entries 16 * 30 + 30 = 510, the page of
      // entries 481 to 510.
      return (entries / 60) * 30 + 30;
    default:
      return last;
  }
}

// Keeps what a page writes as the host's response does: its own writes
// copied, shared texts by reference.
class HeldResponse : public vorel::testing::StackObject<IResponse> {
 public:
  void Write(std::string_view text) override { owned.emplace_back(text); }
  void WriteShared(std::shared_ptr<const std::string> text) override {
    shared.push_back(std::move(text));
  }
  // The page's redirects and cookies are dropped; only the written texts are held.
  void Redirect(std::string_view) override {}
  void SetCookie(std::string_view, std::string_view, std::string_view) override {}
  void SetCookieExpires(std::string_view, const DateTime&) override {}

  std::vector<std::string> owned;
  std::vector<std::shared_ptr<const std::string>> shared;
};

// Uses a new request and response each time, and WriteBoardPage opens and closes its own
// connection, so a timing includes both.
void RenderPage(const std::string& connect, std::int64_t nextrecord) {
  vorel::testing::FakeRequest request;
  HeldResponse response;
  request.SetQuery("nextrecord", std::to_string(nextrecord));
  component::WriteBoardPage(request, response, connect, kReplyCard, [](std::int64_t) {});
  benchmark::DoNotOptimize(response.shared);
}

void BM_BoardPageCold(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  const std::int64_t nextrecord = CursorFor(state);
  for (auto _ : state) {
    // Emptied inside the timed loop, so each render misses the kept page and works it out again;
    // the clearing itself is part of the time.
    KeptMemory::Process().Clear();
    RenderPage(connect, nextrecord);
  }
}

// Cold, and the listing's anchors found afresh too, as after a delete.
void BM_BoardPageColdNewAnchors(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  const std::int64_t nextrecord = CursorFor(state);
  store::ListingAnchors& anchors = store::ListingAnchors::Instance();
  for (auto _ : state) {
    KeptMemory::Process().Clear();
    anchors.Configure(store::ListingAnchors::kDefaultStride, store::ListingAnchors::kDefaultStride);
    RenderPage(connect, nextrecord);
  }
}

void BM_BoardPageWarm(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  const std::int64_t nextrecord = CursorFor(state);
  // This untimed render leaves the page kept, so the timed ones need only the version read, as
  // long as nothing writes to the board.
  RenderPage(connect, nextrecord);
  for (auto _ : state) RenderPage(connect, nextrecord);
}

void BM_TableVersion(benchmark::State& state) {
  db::Connection db;
  db.Open(ConnectStringFor(state.range(0)));
  store::EnsureMessageTable(db);
  // The connection stays open across iterations, so opening it is not in the time.
  for (auto _ : state) benchmark::DoNotOptimize(store::ReadTableVersion(db));
}

void BM_RankingGroups(benchmark::State& state) {
  db::Connection db;
  db.Open(ConnectStringFor(state.range(0)));
  for (auto _ : state) {
    // Must be new in each iteration: its name_count ends the visit, and a full panel would stop at
    // the first group.
    pages::RankingState panel;
    store::VisitRankingGroups(db, [&panel](const store::RankingRow& row) {
      pages::AppendRankingLine(row, panel);
      return panel.name_count < pages::kRankingLines;
    });
    benchmark::DoNotOptimize(panel.ranking);
  }
}

void BM_PageEntries(benchmark::State& state) {
  db::Connection db;
  db.Open(ConnectStringFor(state.range(0)));
  // Turns the cursor into the number of entries before the page: 510 gives 480.
  const std::int64_t skipped = CursorFor(state) - 30;
  for (auto _ : state) {
    db::Recordset rs;
    // Asks for 31 rows, the page's 30 and the one after, as RenderBoard does, but runs the
    // statement directly instead of through ListingAnchors.
    rs.Open(store::kSelectPageEntries, db, db::CursorType::kKeyset, db::LockType::kReadOnly, -1,
            {Value(std::int64_t{31}), Value(skipped)});
    for (; !rs.Eof(); rs.MoveNext()) benchmark::DoNotOptimize(rs.Fields(4).value());
  }
}

// The first page right after a save (range(1): 0 a reply into the page's
// first thread, 1 a new thread), plain or (range(2) 1) with its gzip form
// made as the host makes it: what a view after a save costs in process.
void BM_PageAfterSave(benchmark::State& state) {
  const std::string& connect = ConnectStringFor(state.range(0));
  const bool reply = state.range(1) == 0;
  const bool gzip = state.range(2) == 1;
  std::string first_id;
  {
    db::Connection db;
    db.Open(connect);
    db::Recordset rs;
    rs.Open("SELECT ID FROM sort ORDER BY ORDER1, ID LIMIT 1", db, db::CursorType::kKeyset,
            db::LockType::kReadOnly);
    first_id = rs.Fields(0).value().ToText();
  }
  http::GzipCache gzip_cache;
  const auto view = [&] {
    vorel::testing::FakeRequest request;
    HeldResponse response;
    request.SetQuery("nextrecord", "30");
    component::WriteBoardPage(request, response, connect, kReplyCard, [](std::int64_t) {});
    if (gzip) {
      http::BodyChunks body;
      for (auto& piece : response.shared) body.AppendShared(piece);
      benchmark::DoNotOptimize(gzip_cache.Compressed(body));
    }
    benchmark::DoNotOptimize(response.shared);
  };
  view();
  int saves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store::PostedEntry entry;
    // A first-time poster each: a poster's save changes every card of theirs.
    entry.name = "bench poster " + std::to_string(++saves);
    entry.mail = "bench@example.com";
    entry.message = "save " + std::to_string(saves);
    entry.topic = "benchmark";
    entry.quest = "ASP";
    entry.pro = "SQL";
    if (reply) entry.replyid = first_id;
    if (!store::SaveEntry(connect, entry).saved) state.SkipWithError("the save failed");
    state.ResumeTiming();
    view();
  }
}

// Gives nine runs, each size with each page; the second argument is the one CursorFor reads.
void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t entries : {1000, 100000, 1000000}) {
    for (std::int64_t page : {0, 1, 2}) b->Args({entries, page});
  }
}

BENCHMARK(BM_BoardPageCold)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardPageColdNewAnchors)
    ->Args({1000, 2})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardPageWarm)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageEntries)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableVersion)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RankingGroups)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// Last: it saves into the boards the others read.
BENCHMARK(BM_PageAfterSave)
    ->ArgsProduct({{1000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorel::bench

BENCHMARK_MAIN();
