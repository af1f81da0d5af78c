#include "bench/board_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/driver.h"
#include "db/recordset.h"
#include "store/message_table.h"
#include "store/transaction.h"

namespace vorel::bench {
namespace {

constexpr int kMaxReplies = 40;
constexpr int kMaxDepth = 15;
constexpr std::int64_t kFirstRootKey = 999999;

struct Entry {
  std::string order1;
  std::int64_t depth = 0;
  std::int64_t replies = 0;
  int poster = 0;
};

std::string Body(std::mt19937& random) {
  static const std::vector<std::string> kWords{"資料庫", "ASP",  "Recordset", "請問", "謝謝",
                                               "SELECT", "表單", "cookie",    "網頁", "錯誤"};
  std::string body;
  const int words = 20 + static_cast<int>(random() % 60);
  for (int i = 0; i < words; ++i) {
    body += kWords[random() % kWords.size()];
    body += i % 12 == 11 ? "<br>" : " ";
  }
  return body;
}

// Calls `visit` for each of `count` entries in insert order, each thread
// whole before the next (a reply's count of replies is final once its
// thread is); the same seed gives the same entries.
template <typename Visit>
void GenerateEntries(std::int64_t count, unsigned seed, const PosterLaw& law, Visit visit) {
  std::mt19937 random(seed);
  std::vector<double> weights;
  for (int p = 1; p <= law.posters; ++p) weights.push_back(1.0 / std::pow(p, law.skew));
  std::discrete_distribution<int> poster_of(weights.begin(), weights.end());

  std::vector<Entry> thread;
  std::int64_t made = 0;
  std::int64_t root = kFirstRootKey;
  while (made < count) {
    thread.clear();
    thread.push_back({std::to_string(root--), 0, 0, poster_of(random)});
    ++made;
    const int replies = random() % 4 == 0 ? 0 : static_cast<int>(random() % (kMaxReplies + 1));
    for (int r = 0; r < replies && made < count; ++r) {
      // Mostly answer the latest entries, so chains grow deep; sometimes
      // the thread's start, so it gathers more than ten direct replies.
      const std::size_t span = thread.size();
      std::size_t parent =
          random() % 3 == 0 ? 0 : thread.size() - 1 - random() % std::min<std::size_t>(span, 3);
      if (thread[parent].depth >= kMaxDepth) parent = 0;
      Entry reply;
      reply.order1 = thread[parent].order1 + "-" + std::to_string(thread[parent].replies++);
      reply.depth = thread[parent].depth + 1;
      reply.poster = poster_of(random);
      thread.push_back(std::move(reply));
      ++made;
    }
    for (const Entry& e : thread) visit(e);
  }
}

}  // namespace

std::int64_t WriteBoard(const std::filesystem::path& file, std::int64_t count, unsigned seed,
                        PosterLaw law) {
  std::filesystem::remove(file);
  std::vector<std::int64_t> per_poster(static_cast<std::size_t>(law.posters), 0);
  GenerateEntries(count, seed, law,
                  [&](const Entry& e) { ++per_poster[static_cast<std::size_t>(e.poster)]; });

  db::Connection db;
  db.Open("Provider=SQLite; Data Source=" + file.string());
  store::EnsureMessageTable(db);
  // The indexes grow in random order: a large page cache keeps their pages
  // from being written and read back over and over within the transaction.
  db.Execute("PRAGMA cache_size = -524288");
  db.Execute("PRAGMA temp_store = MEMORY");  // each insert's statement journal
  std::int64_t written = 0;
  {
    std::mt19937 bodies(seed + 1);
    store::Transaction transaction(db);
    // Prepared once: each row takes it from the connection's cache, reset.
    constexpr std::string_view kInsert =
        "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
        "EXPER, PRO, ICQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    GenerateEntries(count, seed, law, [&](const Entry& e) {
      const std::string name = "poster" + std::to_string(e.poster);
      const Value values[] = {
          Value(name),
          Value(name + "@example.com"),
          Value(e.depth == 0 ? "請問 ASP 的問題" : "Re: 請問 ASP 的問題"),
          Value(Body(bodies)),
          Value(e.order1),
          Value(e.depth),
          Value(e.replies),
          Value("2004-01-02 03:04:05"),
          Value("ASP"),
          Value(per_poster[static_cast<std::size_t>(e.poster)]),
          Value("SQL"),
          e.poster % 3 == 0 ? Value(static_cast<std::int64_t>(1000000 + e.poster)) : Value::Null()};
      std::unique_ptr<db::DriverStatement> insert = db.driver().Prepare(kInsert);
      for (int i = 0; i < 12; ++i) insert->Bind(i + 1, values[i]);
      insert->Step();
      ++written;
    });
    transaction.Commit();
  }
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
  return written;
}

}  // namespace vorel::bench
