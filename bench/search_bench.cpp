// bench/run's part `search`: a board of N entries of Traditional-Chinese
// text (characters drawn Zipf-like from a fixed set, a seeded generator)
// with an English word in about every 30 characters and 2 % of the
// entries hidden, on the board
// named by a connection string; then the index's build time, its size
// beside the text it indexes, p50/p99 of the first page of hits (20) for
// 50 queries of each kind, and the cost of a save's insert with the
// index's triggers and without. Prints "key value" lines for bench/run.
//   search_bench CONNECT_STRING ENTRIES [ENTRIES_A_BUILD_STEP]   (20,000, as vorel reindex)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/search_query.h"
#include "db/connection.h"
#include "store/bulk_insert.h"
#include "store/entry_search.h"
#include "store/message_table.h"
#include "store/search_index.h"
#include "store/search_text.h"
#include "store/statement_runs.h"
#include "store/transaction.h"

namespace vorel {
namespace {

using Clock = std::chrono::steady_clock;

// Common characters of Traditional-Chinese text, most frequent first.
const char kCharacters[] =
    "的一是不了人我在有他這個們中來上大為和國地到以說時要就出會可也你對生能而子那得於著下自之年"
    "過發後作裡用道行所然家種事成方多經麼去法學如都同現當沒動面起看定天分還進好小部其些主樣理心她"
    "本前開但因只從想實日軍者意無力它與長把機十民第公此已工使情明性知全三又關點正業外將兩高間由問很"
    "最重並物手應戰向頭文體政美相見被利什二等產或新己制身果加西斯月話合回特代內信表化老給世位次度門"
    "任常先海通教兒原東聲提立及比員解水名真論處走義各入幾口認條平系氣題活爾更別打女變四神總何電數安"
    "少報才結反受目太量再感建務做接必場件計管期市直德資命山金指克許統區保至隊形社便空決治展馬科司五"
    "基眼書非則聽白卻界達光放強即像難且權思王象完設式色路記南品住告類求據程北邊死張該交規萬取拉格望"
    "覺術領共確傳師觀清今切院讓識候帶導爭運笑飛風步改收根乾造言聯持組每濟車親極林服快辦議往元英士證"
    "近失轉夫令準布始怎呢存未遠叫台單影具羅字愛擊流備兵連調深商算質團集百需價花黨華城石級整府離況亞"
    "請技際約示復病息究線似官火斷精滿支視消越器容照須九增研寫稱企八功嗎包片史委乎查輕易早曾除農找裝"
    "廣顯吧阿李標談吃圖念六引歷首醫局突專費號盡另周較注語仍熱孩調圓鬆燈炭";
const char* const kEnglish[] = {"ASP",     "database", "server",  "query",   "index", "table",
                                "connect", "error",    "windows", "network", "page",  "script",
                                "access",  "record",   "update",  "select",  "field", "string"};

// Cuts the string every 3 bytes, the length of each of these characters in UTF-8. A character of
// another length added to kCharacters would shift all later cuts and yield broken text. The order
// of the string is kept, since the place in the list serves as the frequency rank.
std::vector<std::string> Characters() {
  std::vector<std::string> out;
  const std::string all = kCharacters;
  for (std::size_t i = 0; i + 3 <= all.size(); i += 3) out.push_back(all.substr(i, 3));
  return out;
}

// Every draw, of texts, lengths, chances and queries alike, comes from the one engine random_, so
// the seed and the order of calls together fix the output. One added or dropped call changes
// everything drawn after it.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed), characters_(Characters()) {
    std::vector<double> weights;
    // The weight is 1 / rank: the first character gets 1, the second 0.5, the tenth 0.1.
    // discrete_distribution scales the weights itself, so they need not add up to 1.
    for (std::size_t i = 0; i < characters_.size(); ++i) weights.push_back(1.0 / (i + 1.0));
    zipf_ = std::discrete_distribution<std::size_t>(weights.begin(), weights.end());
  }
  std::string Character() { return characters_[zipf_(random_)]; }
  // Picks evenly from the less frequent half of the list, with no Zipf weights. Both bounds of
  // uniform_int_distribution are inclusive, hence the - 1.
  std::string Rare() {
    return characters_[std::uniform_int_distribution<std::size_t>(characters_.size() / 2,
                                                                  characters_.size() - 1)(random_)];
  }
  std::string English() {
    return kEnglish[std::uniform_int_distribution<std::size_t>(0,
                                                               std::size(kEnglish) - 1)(random_)];
  }
  // About `characters` characters, an English word in about every 30.
  std::string Text(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) {
      if (Chance(0.03)) {
        text += " " + English() + " ";
        // A word counts as four characters, 3 here and 1 by the loop's own step: a word drawn at i
        // = 0 lets the text go on at i = 4. A word drawn near the end is still added whole, so the
        // text may run over the asked length.
        i += 3;
      } else {
        text += Character();
      }
    }
    return text;
  }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  // Mean 151, standard deviation 60, cut to a whole number. The normal curve reaches below zero,
  // so a draw of -20 becomes 10 instead of an empty text.
  int Length() {
    return std::max(10, static_cast<int>(std::normal_distribution<>(151, 60)(random_)));
  }
  std::mt19937& random() { return random_; }

 private:
  std::mt19937 random_;
  std::vector<std::string> characters_;
  // Draws an index into characters_, so it must be built from exactly as many weights as there are
  // characters.
  std::discrete_distribution<std::size_t> zipf_;
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

void MakeBoard(db::Connection& board, std::int64_t entries, TextMaker& maker) {
  store::PrepareBulkWrite(board);
  const std::size_t batch = store::EntriesPerBatch(board);
  std::vector<store::EntryValues> rows;
  // The three loops share id, and only the innermost one moves it, so batch must be at least 1 for
  // them to end. A transaction holds up to 100 batches: with a batch of 50, 12,000 entries go in
  // as commits of 5,000, 5,000 and 2,000.
  for (std::int64_t id = 1; id <= entries;) {
    store::Transaction transaction(board);
    for (int b = 0; b < 100 && id <= entries; ++b) {
      rows.clear();
      for (; rows.size() < batch && id <= entries; ++id) {
        // The names repeat every 5,000 entries, so 1,000,000 entries give each poster 200. Adding
        // id to 1000000000 keeps the number at ten digits, so its order as text is its order as a
        // number.
        rows.push_back({Value(id), Value("poster" + std::to_string(id % 5000)), Value("m"),
                        Value(maker.Text(8)), Value(maker.Text(maker.Length())),
                        Value(std::to_string(1000000000 + id)), Value(0), Value(0),
                        Value("2026-01-01 00:00:00"), Value("ASP"), Value(1), Value("novice"),
                        Value::Null()});
      }
      store::InsertEntries(board, rows);
    }
    transaction.Commit();
  }
  // The hidden entries are drawn in a pass of their own after all rows are written, so the chance
  // given here doesn't alter the texts. Of 100,000 entries about 2,000 are hidden.
  store::Transaction transaction(board);
  for (std::int64_t id = 1; id <= entries; ++id) {
    if (maker.Chance(0.02)) {
      store::RunStatement(
          board, "INSERT INTO sort_hidden (ID, REASON, HIDDEN_AT) VALUES (?, '', 1)", {Value(id)});
    }
  }
  transaction.Commit();
}

struct Kind {
  std::string name;
  std::vector<std::string> queries;
};

std::vector<Kind> Queries(TextMaker& maker) {
  // The pushes below address the kinds by position, so the names here and the indexes 0 to 7 must
  // stay in step.
  std::vector<Kind> kinds = {{"1-character", {}}, {"common-2", {}},    {"rare-2", {}},
                             {"3-character", {}}, {"4-character", {}}, {"english", {}},
                             {"two-word", {}},    {"no-hits", {}}};
  // Main divides the sum of hits by the same 50, so the two numbers have to change together.
  for (int i = 0; i < 50; ++i) {
    kinds[0].queries.push_back(maker.Character());
    kinds[1].queries.push_back(maker.Character() + maker.Character());
    kinds[2].queries.push_back(maker.Rare() + maker.Rare());
    kinds[3].queries.push_back(maker.Character() + maker.Character() + maker.Character());
    kinds[4].queries.push_back(maker.Character() + maker.Character() + maker.Character() +
                               maker.Character());
    kinds[5].queries.push_back(maker.English());
    kinds[6].queries.push_back(maker.English() + " " + maker.Character() + maker.Character());
    // No word in kEnglish holds "zq", and Text sets each word between spaces, so no generated
    // entry contains this string.
    kinds[7].queries.push_back(maker.English() + "zq" + maker.Character());
  }
  return kinds;
}

// Takes a copy, as it sorts, and needs at least one value. For 50 values p = 0.5 gives index 25,
// the 26th smallest, and p = 0.99 gives 49, the slowest query; the min keeps p = 1 within range.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// A save's insert of its row (the triggers' work, not the commit's: on a
// busy disk the commit alone varies by more than the triggers cost), in
// microseconds.
double SaveMicroseconds(db::Connection& board, TextMaker& maker, int saves) {
  // The texts are made before the clock starts, so drawing them isn't counted as part of the save.
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 0; i < saves; ++i) texts.emplace_back(maker.Text(8), maker.Text(151));
  store::Transaction transaction(board);
  const auto start = Clock::now();
  for (const auto& [topic, message] : texts) {
    store::RunStatement(board,
                        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, LINE, EXPER) VALUES "
                        "('p', 'm', ?, ?, '2', 'ASP', 1)",
                        {Value(topic), Value(message)});
  }
  const double seconds = Seconds(start);
  // The rows stay on the board, so a second call starts from a table larger by `saves` rows.
  transaction.Commit();
  return seconds * 1e6 / saves;
}

int Main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: search_bench CONNECT_STRING ENTRIES [ENTRIES_A_BUILD_STEP]\n";
    return 2;
  }
  db::Connection board;
  board.Open(argv[1]);
  store::EnsureMessageTable(board);
  const std::int64_t entries = std::stoll(argv[2]);
  // With ENTRIES 0 nothing is drawn for a board first, so the queries differ from those of the run
  // that made it, though the seed is the same.
  TextMaker maker(21);
  // ENTRIES 0: the board made by an earlier run, as it is.
  if (entries > 0) {
    auto start = Clock::now();
    MakeBoard(board, entries, maker);
    std::cout << "made_seconds " << Seconds(start) << "\n";
    start = Clock::now();
    store::RestartSearchIndex(board);
    const std::int64_t step = argc == 4 ? std::stoll(argv[3]) : 20000;
    // The body is empty because each call in the condition does one step of the build.
    while (!store::BuildSearchIndexStep(board, step).ready) {
    }
    std::cout << "build_seconds " << Seconds(start) << "\n";
  }

  const bool postgres = board.dialect() == db::Dialect::kPostgres;
  // The size is in bytes to compare with index_bytes: SQLite's length() counts characters in text
  // but bytes in a blob, hence the casts. Without coalesce, one null column would make the row's
  // whole sum null and sum() would leave the row out.
  std::cout << "text_bytes "
            << store::ReadWholeNumber(
                   board, postgres ? "SELECT sum(octet_length(coalesce(TOPIC, '')) + "
                                     "octet_length(coalesce(MESSAGE, '')) + octet_length(coalesce("
                                     "NAME, '')) + octet_length(coalesce(LINE, ''))) FROM sort"
                                   : "SELECT sum(length(CAST(coalesce(TOPIC, '') AS BLOB)) + "
                                     "length(CAST(coalesce(MESSAGE, '') AS BLOB)) + length(CAST("
                                     "coalesce(NAME, '') AS BLOB)) + length(CAST(coalesce(LINE, "
                                     "'') AS BLOB))) FROM sort")
            << "\n";
  // Refreshes the planner's statistics before the timed queries. PostgreSQL refuses VACUUM inside
  // a transaction block, so this must stay outside one.
  if (postgres) board.Execute("VACUUM ANALYZE sort_search");
  // pg_total_relation_size takes in the table's indexes and TOAST data. On SQLite the pages of
  // everything whose name starts with the prefix are added up from dbstat, a virtual table that
  // SQLite must be built with.
  std::cout << "index_bytes "
            << store::ReadWholeNumber(
                   board, postgres
                              ? "SELECT pg_total_relation_size('sort_search')"
                              : "SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'sort_search%'")
            << "\n";

  store::CatchUpSearchIndex(board);  // an earlier run's saves, out of the timings
  for (const Kind& kind : Queries(maker)) {
    std::vector<double> ms;
    std::int64_t hits = 0;
    for (const std::string& typed : kind.queries) {
      // Parsing is left out of the timing. std::get throws if the parser returned anything but a
      // query, so every generated string has to parse.
      const SearchQuery query = std::get<SearchQuery>(ParseSearchQuery(typed));
      const auto began = Clock::now();
      const store::SearchResult result = store::SearchEntries(board, query, 0, 20);
      ms.push_back(Seconds(began) * 1e3);
      hits += result.count;
    }
    std::printf("query %s p50_ms %.2f p99_ms %.2f mean_hits %lld\n", kind.name.c_str(),
                Percentile(ms, 0.5), Percentile(ms, 0.99), static_cast<long long>(hits / 50));
  }

  const int saves = 2000;
  // Must run before the triggers are dropped, as nothing here puts them back.
  const double with_index = SaveMicroseconds(board, maker, saves);
  for (const char* trigger : {"sort_search_insert", "sort_search_insert_over", "sort_search_update",
                              "sort_search_update_over", "sort_search_delete"}) {
    // The "_over" triggers are dropped on SQLite only. PostgreSQL's DROP TRIGGER has to name the
    // table, while SQLite's syntax has no ON part.
    if (postgres && std::string(trigger).ends_with("_over")) continue;
    board.Execute(std::string("DROP TRIGGER IF EXISTS ") + trigger +
                  (postgres ? " ON sort_entries" : ""));
  }
  const double without_index = SaveMicroseconds(board, maker, saves);
  std::printf("save_us_with_index %.1f\nsave_us_without_index %.1f\n", with_index, without_index);
  return 0;
}

}  // namespace
}  // namespace vorel

int main(int argc, char** argv) { return vorel::Main(argc, argv); }
