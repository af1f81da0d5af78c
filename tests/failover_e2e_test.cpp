// Two `vorel serve` nodes on one board kept by a primary with a synchronous
// standby: what posters see while the primary is lost and once the standby
// is promoted, and while the standby is down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "db/dialect.h"
#include "db/testing/postgres_standby_pair.h"
#include "db/testing/test_databases.h"
#include "tests/board_database.h"
#include "tests/http_client.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

constexpr char kUnavailableHeading[] = "<h1>503 暫時無法服務 Service Unavailable</h1>";

// Whether a save's answer tells the poster it was stored: the redirect to
// the board, or the page that closes the pop-up.
bool Acknowledged(const HttpReply& reply) { return reply.status == 302 || reply.status == 200; }

class FailoverE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  std::vector<std::string> NodeArgs(const std::string& timeout_ms) const {
    return {"--connect-string", connect_string_, "--statement-timeout", timeout_ms};
  }

  PostgresStandbyPair pair_;
  const std::string connect_string_ =
      "Provider=PostgreSQL; Data Source=" + pair_.FailoverDataSource();
};

// Posters save all along through both nodes and note each save they were
// told is stored; the primary is killed, then the standby promoted.
TEST_P(FailoverE2eTest, EverySaveAnsweredAsStoredIsOnThePromotedStandbyOnce) {
  TempFolder folder_a, folder_b;
  ServerProcess node_a(folder_a.path(), NodeArgs("2000"));
  ServerProcess node_b(folder_b.path(), NodeArgs("2000"));
  const unsigned short nodes[] = {node_a.port(), node_b.port()};
  ASSERT_EQ(
      HttpClient(nodes[0]).Post("/sortsave.asp", Form(PostedEntry("p", "thread", "", "1"))).status,
      302);
  const std::string parent = ReadBoard(connect_string_).at(0)["ID"];

  std::mutex mu;
  std::vector<std::string> acknowledged;  // guarded by mu
  std::vector<std::string> problems;      // guarded by mu
  std::atomic<int> unavailable{0};
  std::atomic<int> stored_by_node[2] = {0, 0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int poster = 0; poster < 4; ++poster) {
    posters.emplace_back([&, poster] {
      std::unique_ptr<HttpClient> clients[2];
      for (int k = 0; !stop; ++k) {
        const int node = k % 2;
        const std::string message = "m" + std::to_string(poster) + "-" + std::to_string(k);
        const auto form = Form(PostedEntry("p" + std::to_string(poster % 2), message,
                                           k % 3 == 0 ? parent : "", k % 2 == 0 ? "1" : ""));
        try {
          if (!clients[node]) clients[node] = std::make_unique<HttpClient>(nodes[node]);
          const HttpReply reply = clients[node]->Post("/sortsave.asp", form);
          std::lock_guard lock(mu);
          if (Acknowledged(reply)) {
            acknowledged.push_back(message);
            ++stored_by_node[node];
          } else if (reply.status == 503 && !reply.Header("retry-after").empty() &&
                     reply.body.find(kUnavailableHeading) != std::string::npos) {
            ++unavailable;
          } else {
            problems.push_back(message + ": " + std::to_string(reply.status) + " " + reply.body);
          }
        } catch (const std::exception& e) {
          clients[node].reset();
          std::lock_guard lock(mu);
          problems.push_back(message + ": no answer: " + e.what());
        }
      }
    });
  }
  const auto stored = [&] { return stored_by_node[0] + stored_by_node[1]; };

  EXPECT_TRUE(WaitFor([&] { return stored() >= 40; }));
  pair_.StopPrimaryHard();
  EXPECT_TRUE(WaitFor([&] { return unavailable >= 8; }));
  // A board page the node does not keep is unavailable too.
  const HttpReply page = HttpClient(nodes[1]).Get("/sort.asp");
  EXPECT_EQ(page.status, 503);
  EXPECT_FALSE(page.Header("retry-after").empty());

  pair_.PromoteStandby();
  const int before[2] = {stored_by_node[0], stored_by_node[1]};
  EXPECT_TRUE(WaitFor(
      [&] { return stored_by_node[0] >= before[0] + 10 && stored_by_node[1] >= before[1] + 10; }));
  stop = true;
  for (std::thread& poster : posters) poster.join();

  EXPECT_EQ(problems, std::vector<std::string>{});
  std::map<std::string, int> copies;
  for (const StoredRow& row : ReadBoard(connect_string_)) ++copies[row["MESSAGE"]];
  for (const std::string& message : acknowledged) {
    EXPECT_EQ(copies[message], 1) << message << " was answered as stored";
  }
  for (const auto& [message, count] : copies) EXPECT_LE(count, 1) << message;
  const CommandResult check =
      RunVorel(folder_a.path(), {"check", "--connect-string", connect_string_});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "schema: version 8\nok: " + std::to_string(copies.size()) + " entries\n");
}

// Without its standby the primary stores each commit and waits; at the
// statement timeout the save answers 503, saying the entry may have been
// saved. Posted again once the standby is back, it is the same entry.
TEST_P(FailoverE2eTest, WithTheStandbyDownASaveAnswers503AndPostedAgainIsStoredOnce) {
  TempFolder folder;
  ServerProcess node(folder.path(), NodeArgs("500"));
  HttpClient client(node.port());
  ASSERT_EQ(client.Post("/sortsave.asp", Form(PostedEntry("p", "first", "", "1"))).status, 302);

  pair_.StopStandby();
  const std::string again = Form(PostedEntry("p", "while-the-standby-is-down", "", "1"));
  const HttpReply waited = client.Post("/sortsave.asp", again);
  EXPECT_EQ(waited.status, 503);
  EXPECT_EQ(waited.Header("retry-after"), "60");
  EXPECT_NE(waited.body.find(std::string(kUnavailableHeading) +
                             "<p>留言可能已經存下，但資料庫沒有確認；重送之前請先看看留言版: your "
                             "entry may have been saved, but the database did not confirm it; "
                             "please look at the board before sending it again.</p>"),
            std::string::npos)
      << waited.body;
  const HttpReply board = client.Get("/sort.asp");
  EXPECT_EQ(board.status, 200) << "pages are read without the standby";
  EXPECT_NE(board.body.find("while-the-standby-is-down"), std::string::npos);
  EXPECT_NE(node.ErrorLog().find("synchronous standby"), std::string::npos) << node.ErrorLog();

  pair_.StartStandby();
  pair_.WaitForStandby(pair_.primary_port(), PostgresStandbyPair::kStandbyName, "sync");
  EXPECT_EQ(client.Post("/sortsave.asp", again).status, 302);
  EXPECT_EQ(client.Post("/sortsave.asp", Form(PostedEntry("p", "after", "", "1"))).status, 302);
  std::vector<std::string> messages;
  for (const StoredRow& row : ReadBoard(connect_string_)) messages.push_back(row["MESSAGE"]);
  EXPECT_EQ(messages, (std::vector<std::string>{"after", "while-the-standby-is-down", "first"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, FailoverE2eTest, ::testing::Values(db::Dialect::kPostgres),
                         EngineName);

}  // namespace
}  // namespace vorel::testing
