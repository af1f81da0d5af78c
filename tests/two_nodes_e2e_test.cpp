// Two `vorel serve` nodes on one PostgreSQL board behind one nginx upstream,
// as several machines serve a board: posters from addresses of their own
// save through nginx, requests land on both nodes, every page view shows
// every save made before it, each node logs and rate-limits on the poster's
// address from nginx's header, and with one node stopped nginx sends the
// next request to the other and the board goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "tests/http_client.h"
#include "tests/nginx_process.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Saves one client address may make in a minute, on both nodes together.
constexpr int kSaveLimit = 4;
const std::vector<std::string> kPosters = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
// Views through nginx come from here; a node's own page is read from 127.0.0.1.
constexpr const char* kViewer = "127.0.0.9";

std::string CountLine(int entries) { return "共有" + std::to_string(entries) + "筆留言"; }

std::string Topic(int save) { return "第" + std::to_string(save) + "則"; }

std::string NewThread(const std::string& poster, int save) {
  return Form({{"Name", "poster " + poster},
               {"E-Mail", "p@example.com"},
               {"icq", ""},
               {"pro", "ASP"},
               {"quest", "SQL"},
               {"topic", Topic(save)},
               {"message", "save " + std::to_string(save)},
               {"replyid", ""},
               {"windows", "this"}});
}

struct AccessLine {
  std::string client;   // the first field
  std::string request;  // "POST /sortsave.asp"
};

std::vector<AccessLine> ReadAccessLog(const fs::path& file) {
  std::vector<AccessLine> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const auto quote = line.find('"');
    const auto end = line.find(" HTTP/", quote);
    if (quote == std::string::npos || end == std::string::npos) continue;
    lines.push_back({line.substr(0, line.find(' ')), line.substr(quote + 1, end - quote - 1)});
  }
  return lines;
}

// One node: its data folder and registry, its access log, the board's
// connection string, nginx at 127.0.0.1 trusted for X-Forwarded-For.
class Node {
 public:
  explicit Node(const std::string& connect_string)
      : server_(folder_.path(),
                {"--connect-string", connect_string, "--trusted-proxy", "127.0.0.1", "--save-limit",
                 std::to_string(kSaveLimit) + "/60", "--access-log", access_log().string()}) {}

  ServerProcess& server() { return server_; }
  fs::path access_log() const { return folder_.path() / "access.log"; }
  // The board's first page as the node serves it straight, not through nginx.
  std::string DirectPage() { return HttpClient(server_.port()).Get("/sort.asp").body; }

 private:
  TempFolder folder_;
  ServerProcess server_;
};

class TwoNodesE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  TwoNodesE2eTest() : nginx_(nginx_folder_.path(), {a_.server().port(), b_.server().port()}) {}

  // A view of the first page through nginx, checked against the count of
  // saves so far and each node's own page.
  void ExpectEverySaveOnTheNextView(int saves, const std::string& label) {
    const HttpReply view = HttpClient(nginx_.port(), "127.0.0.1", kViewer).Get("/sort.asp");
    ASSERT_EQ(view.status, 200) << label << "\n" << nginx_.ErrorLog();
    EXPECT_NE(view.body.find(CountLine(saves)), std::string::npos) << label;
    for (int save = 1; save <= saves; ++save) {
      EXPECT_NE(view.body.find(Topic(save)), std::string::npos) << label << ": save " << save;
    }
    EXPECT_EQ(view.body, a_.DirectPage()) << label;
    EXPECT_EQ(view.body, b_.DirectPage()) << label;
  }

  FreshDatabase board_{GetParam()};
  Node a_{board_.connect_string()};
  Node b_{board_.connect_string()};
  TempFolder nginx_folder_;
  NginxProcess nginx_;
};

TEST_P(TwoNodesE2eTest, SavesThroughNginxLandOnBothNodesAndEveryViewShowsThem) {
  // Each poster saves up to the limit, two views after every save: saves
  // and views alike land on both nodes in turn.
  int saves = 0;
  for (const std::string& poster : kPosters) {
    for (int i = 0; i < kSaveLimit; ++i) {
      ++saves;
      const HttpReply saved = HttpClient(nginx_.port(), "127.0.0.1", poster)
                                  .Post("/sortsave.asp", NewThread(poster, saves));
      ASSERT_EQ(saved.status, 302) << poster << " save " << saves << "\n" << nginx_.ErrorLog();
      ExpectEverySaveOnTheNextView(saves, "after save " + std::to_string(saves) + ", view 1");
      ExpectEverySaveOnTheNextView(saves, "after save " + std::to_string(saves) + ", view 2");
    }
  }
  // The limit counts the poster's own saves on both nodes, not nginx's.
  const HttpReply refused = HttpClient(nginx_.port(), "127.0.0.1", kPosters[0])
                                .Post("/sortsave.asp", NewThread(kPosters[0], saves + 1));
  EXPECT_EQ(refused.status, 429);
  ExpectEverySaveOnTheNextView(saves, "after the refused save");

  ASSERT_EQ(a_.server().Stop(), 0);
  ASSERT_EQ(b_.server().Stop(), 0);
  std::set<std::string> saving_clients;  // of both nodes
  for (Node* node : {&a_, &b_}) {
    int saves_here = 0, views_here = 0;
    for (const AccessLine& line : ReadAccessLog(node->access_log())) {
      if (line.request == "POST /sortsave.asp") {
        ++saves_here;
        saving_clients.insert(line.client);
      } else if (line.request == "GET /sort.asp" && line.client == kViewer) {
        ++views_here;
      }
    }
    EXPECT_GT(saves_here, 0) << node->access_log();
    EXPECT_GT(views_here, 0) << node->access_log();
  }
  EXPECT_EQ(saving_clients, std::set<std::string>(kPosters.begin(), kPosters.end()));
}

TEST_P(TwoNodesE2eTest, WithOneNodeStoppedNginxSendsTheNextRequestToTheOther) {
  const std::string poster = kPosters[0];
  ASSERT_EQ(HttpClient(nginx_.port(), "127.0.0.1", poster)
                .Post("/sortsave.asp", NewThread(poster, 1))
                .status,
            302);
  ASSERT_EQ(a_.server().Stop(), 0);
  // Every request is answered by b, the first ones after nginx found a
  // refusing.
  for (int save = 2; save <= 3; ++save) {
    const HttpReply saved = HttpClient(nginx_.port(), "127.0.0.1", poster)
                                .Post("/sortsave.asp", NewThread(poster, save));
    ASSERT_EQ(saved.status, 302) << "save " << save << "\n" << nginx_.ErrorLog();
    for (int view = 0; view < 2; ++view) {
      const HttpReply page = HttpClient(nginx_.port(), "127.0.0.1", kViewer).Get("/sort.asp");
      ASSERT_EQ(page.status, 200) << nginx_.ErrorLog();
      EXPECT_NE(page.body.find(CountLine(save)), std::string::npos) << "save " << save;
      EXPECT_EQ(page.body, b_.DirectPage()) << "save " << save;
    }
  }
  EXPECT_NE(nginx_.ErrorLog().find("Connection refused"), std::string::npos)
      << "no request went to the stopped node first:\n"
      << nginx_.ErrorLog();
  ASSERT_EQ(b_.server().Stop(), 0);
  int saves_on_b = 0;
  for (const AccessLine& line : ReadAccessLog(b_.access_log())) {
    if (line.request == "POST /sortsave.asp" && line.client == poster) ++saves_on_b;
  }
  EXPECT_GE(saves_on_b, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, TwoNodesE2eTest, ::testing::Values(db::Dialect::kPostgres),
                         EngineName);

}  // namespace
}  // namespace vorel::testing
