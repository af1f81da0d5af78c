#include "bench/board_generator.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/db/connection.h"
#include "host/db/connection_pool.h"
#include "host/db/recordset.h"
#include "store/message_table.h"
#include "store/transaction.h"

namespace vorel::bench {
namespace {

constexpr int kPosters = 300;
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

}  // namespace

std::int64_t WriteBoard(const std::filesystem::path& file, std::int64_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::filesystem::remove(file);

  // Posters by a skewed law: a few write most of the board.
  std::vector<double> weights;
  for (int p = 1; p <= kPosters; ++p) weights.push_back(1.0 / p);
  std::discrete_distribution<int> poster_of(weights.begin(), weights.end());

  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::int64_t root = kFirstRootKey;
  while (static_cast<std::int64_t>(entries.size()) < count) {
    const std::size_t first = entries.size();
    entries.push_back({std::to_string(root--), 0, 0, poster_of(random)});
    const int replies = random() % 4 == 0 ? 0 : static_cast<int>(random() % (kMaxReplies + 1));
    for (int r = 0; r < replies && static_cast<std::int64_t>(entries.size()) < count; ++r) {
      // Mostly answer the latest entries, so chains grow deep; sometimes
      // the thread's start, so it gathers more than ten direct replies.
      const std::size_t span = entries.size() - first;
      std::size_t parent = random() % 3 == 0
                               ? first
                               : entries.size() - 1 - random() % std::min<std::size_t>(span, 3);
      if (entries[parent].depth >= kMaxDepth) parent = first;
      Entry reply;
      reply.order1 = entries[parent].order1 + "-" + std::to_string(entries[parent].replies++);
      reply.depth = entries[parent].depth + 1;
      reply.poster = poster_of(random);
      entries.push_back(std::move(reply));
    }
  }
  std::vector<std::int64_t> per_poster(kPosters, 0);
  for (const Entry& e : entries) ++per_poster[static_cast<std::size_t>(e.poster)];

  db::Connection db;
  db.Open("Provider=SQLite; Data Source=" + file.string());
  store::EnsureMessageTable(db);
  {
    store::Transaction transaction(db);
    for (const Entry& e : entries) {
      const std::string name = "poster" + std::to_string(e.poster);
      db::Recordset rs;
      rs.Open(
          "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
          "EXPER, PRO, ICQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          db, db::CursorType::kStatic, db::LockType::kOptimistic, -1,
          {Value(name), Value(name + "@example.com"),
           Value(e.depth == 0 ? "請問 ASP 的問題" : "Re: 請問 ASP 的問題"), Value(Body(random)),
           Value(e.order1), Value(e.depth), Value(e.replies), Value("2004-01-02 03:04:05"),
           Value("ASP"), Value(per_poster[static_cast<std::size_t>(e.poster)]), Value("SQL"),
           e.poster % 3 == 0 ? Value(static_cast<std::int64_t>(1000000 + e.poster))
                             : Value::Null()});
    }
    transaction.Commit();
  }
  db.Close();
  db::ConnectionPool::Instance().CloseIdle();
  return static_cast<std::int64_t>(entries.size());
}

}  // namespace vorel::bench
