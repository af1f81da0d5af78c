// Saves the server acknowledged survive its crash. Eight posters post new
// topics and replies to a real `vorel serve` until it is killed with
// SIGKILL at a random moment; restarted on the same folder, the table holds
// every save that got its answer (the redirect to the board, or the close
// page), each once, found by its topic, no thread key twice, and the
// database passes SQLite's integrity check. Rounds run on one folder, so
// later ones crash a board that has crashed before: 3, or
// VOREL_CRASH_ROUNDS. Each round prints one line, the test a summary
// (scripts/crash-test reads them).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

constexpr int kPosters = 8;

int Rounds() {
  const char* rounds = std::getenv("VOREL_CRASH_ROUNDS");
  return rounds != nullptr ? std::max(1, std::atoi(rounds)) : 3;
}

// What the database holds after a restart, read with SQLite itself.
struct StoredBoard {
  std::map<std::string, int> topics;  // how often each topic is stored
  int repeated_keys = 0;              // ORDER1 values stored more than once
  std::string integrity;              // "ok" when sound
  int parent_id = 0;                  // the smallest ID, for replies
};

StoredBoard ReadStoredBoard(const std::filesystem::path& database) {
  StoredBoard board;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    board.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return board;
  }
  const auto each_row = [db](const char* sql, auto on_row) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
      return;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) on_row(statement);
    sqlite3_finalize(statement);
  };
  const auto text = [](sqlite3_stmt* statement, int column) {
    const unsigned char* value = sqlite3_column_text(statement, column);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
  };
  each_row("PRAGMA integrity_check", [&](sqlite3_stmt* s) { board.integrity += text(s, 0); });
  each_row("SELECT TOPIC FROM sort", [&](sqlite3_stmt* s) { ++board.topics[text(s, 0)]; });
  each_row("SELECT ORDER1 FROM sort GROUP BY ORDER1 HAVING COUNT(*) > 1",
           [&](sqlite3_stmt*) { ++board.repeated_keys; });
  each_row("SELECT MIN(ID) FROM sort",
           [&](sqlite3_stmt* s) { board.parent_id = sqlite3_column_int(s, 0); });
  sqlite3_close(db);
  return board;
}

std::string SaveForm(const std::string& poster, const std::string& topic, int replyid) {
  std::string form = "Name=" + poster + "&E-Mail=" + FormEncode(poster + "@x") +
                     "&icq=123&pro=ASP&quest=SQL&topic=" + FormEncode(topic) +
                     "&message=" + FormEncode("crash test\r\n<b>save</b>");
  if (replyid > 0) return form + "&replyid=" + std::to_string(replyid) + "&windows=";
  return form + "&replyid=&windows=this";
}

bool Acknowledged(const HttpReply& reply) {
  return (reply.status == 302 && reply.Header("location") == "sort.asp?nextrecord=30") ||
         (reply.status == 200 && reply.body == kClosePage);
}

// Posts from kPosters threads until the server goes; the topics whose saves
// were acknowledged, and how many posts were sent in all.
struct Posting {
  std::vector<std::string> acknowledged;
  int sent = 0;
  int refused = 0;  // answered, but not as a save is
};

Posting PostUntilTheServerGoes(unsigned short port, int round, int parent_id,
                               const std::function<void()>& while_posting) {
  Posting posting;
  std::mutex mu;
  std::atomic<int> started{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      std::vector<std::string> mine;
      int sent = 0;
      int refused = 0;
      try {
        HttpClient client(port);
        ++started;
        // A poster of its own per round: every save raises the experience
        // count of all the poster's earlier entries, which would slow later
        // rounds down to a few saves each.
        const std::string poster = "poster" + std::to_string(p) + "-" + std::to_string(round);
        for (int n = 0;; ++n) {
          const std::string topic = "crash-r" + std::to_string(round) + "-p" + std::to_string(p) +
                                    "-" + std::to_string(n);
          const int replyid = n % 2 == 1 ? parent_id : 0;
          ++sent;
          const HttpReply reply = client.Post("/sortsave.asp", SaveForm(poster, topic, replyid));
          if (Acknowledged(reply)) {
            mine.push_back(topic);
          } else {
            ++refused;
          }
        }
      } catch (const std::exception&) {
        // The server is gone: whatever was on its way has no answer.
      }
      std::lock_guard lock(mu);
      posting.acknowledged.insert(posting.acknowledged.end(), mine.begin(), mine.end());
      posting.sent += sent;
      posting.refused += refused;
    });
  }
  while (started < kPosters) std::this_thread::yield();
  while_posting();
  for (std::thread& poster : posters) poster.join();
  return posting;
}

TEST(CrashDurabilityE2eTest, AcknowledgedSavesSurviveSigkill) {
  const int rounds = Rounds();
  const unsigned seed = std::random_device()();
  std::cout << "crash seed " << seed << "\n";
  std::mt19937 random(seed);
  TempFolder folder;
  std::vector<std::string> acknowledged;  // over all rounds
  int total_lost = 0;
  int integrity_failures = 0;
  int parent_id = 0;
  for (int round = 1; round <= rounds; ++round) {
    const auto kill_after = std::chrono::milliseconds(20 + random() % 400);
    Posting posting;
    {
      ServerProcess server(folder.path());
      if (parent_id == 0) {
        HttpClient first(server.port());
        ASSERT_TRUE(Acknowledged(first.Post("/sortsave.asp", SaveForm("seed", "crash-seed", 0))));
        acknowledged.push_back("crash-seed");
      }
      posting = PostUntilTheServerGoes(server.port(), round, std::max(parent_id, 1), [&] {
        std::this_thread::sleep_for(kill_after);
        server.Kill();
      });
    }
    acknowledged.insert(acknowledged.end(), posting.acknowledged.begin(),
                        posting.acknowledged.end());

    ServerProcess restarted(folder.path());
    const StoredBoard board = ReadStoredBoard(restarted.data_dir() / "book.db");
    int lost = 0;
    for (const std::string& topic : acknowledged) {
      const auto stored = board.topics.find(topic);
      const int copies = stored == board.topics.end() ? 0 : stored->second;
      if (copies == 0) ++lost;
      EXPECT_LE(copies, 1) << "round " << round << ": " << topic << " stored " << copies
                           << " times";
    }
    int stored = 0;
    for (const auto& [topic, copies] : board.topics) stored += copies;
    total_lost += lost;
    if (board.integrity != "ok") ++integrity_failures;
    EXPECT_EQ(lost, 0) << "round " << round << ": acknowledged saves missing after the crash";
    EXPECT_EQ(board.integrity, "ok") << "round " << round;
    EXPECT_EQ(board.repeated_keys, 0) << "round " << round << ": thread keys stored twice";
    EXPECT_EQ(posting.refused, 0) << "round " << round << ": posts answered but not saved";
    parent_id = board.parent_id;

    // The restarted board takes saves again.
    HttpClient client(restarted.port());
    EXPECT_TRUE(Acknowledged(client.Post(
        "/sortsave.asp", SaveForm("after", "crash-after-" + std::to_string(round), 0))));
    acknowledged.push_back("crash-after-" + std::to_string(round));

    std::cout << "crash round " << round << "/" << rounds << ": killed after " << kill_after.count()
              << " ms; " << posting.acknowledged.size() << " saves acknowledged of " << posting.sent
              << " sent; " << stored << " entries stored in all; " << lost << " lost; integrity "
              << board.integrity << "\n";
  }
  std::cout << "crash summary: " << rounds << " rounds, " << acknowledged.size()
            << " saves acknowledged, " << total_lost << " lost, " << integrity_failures
            << " integrity failures" << std::endl;
}

}  // namespace
}  // namespace vorel::testing
