// A `vorel serve` node whose PostgreSQL server stops and starts again: the
// board pages it keeps answer 200 with Age while the server is down (saves
// and /healthz 503), and once the server answers nothing stale is served.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "db/testing/postgres_standby_pair.h"
#include "tests/http_client.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

std::string EntryForm(const std::string& message) { return Form(PostedEntry("p", message)); }

constexpr char kFirstPage[] = "/sort.asp?nextrecord=30";
constexpr char kUnviewedPage[] = "/sort.asp?nextrecord=29";

struct OutageCase {
  const char* label;
  std::vector<std::string> args;
  int kept_page_status;  // while the server is down
};

TEST(DatabaseOutageE2eTest, KeptPagesAnswerWhileTheServerIsDownAndFreshOnesOnceItAnswers) {
  const OutageCase cases[] = {
      {"default: stale for 300 s", {}, 200},
      {"freshness too", {"--page-freshness", "100"}, 200},
      {"stale-if-error 0", {"--stale-if-error", "0"}, 503},
  };
  for (const OutageCase& c : cases) {
    SCOPED_TRACE(c.label);
    PostgresStandbyPair pair;
    std::vector<std::string> args = {"--connect-string",
                                     "Provider=PostgreSQL; Data Source=" +
                                         PostgresStandbyPair::DataSourceAt(pair.primary_port()) +
                                         " connect_timeout=2",
                                     "--statement-timeout", "2000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TempFolder folder;
    ServerProcess node(folder.path(), args);
    HttpClient client(node.port());
    ASSERT_EQ(client.Post("/sortsave.asp", EntryForm("before")).status, 302);
    const HttpReply kept = client.Get(kFirstPage);
    ASSERT_EQ(kept.status, 200);
    ASSERT_NE(kept.body.find("before"), std::string::npos);

    pair.StopPrimaryHard();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the freshness
    for (int view = 0; view < 3; ++view) {
      const HttpReply page = HttpClient(node.port()).Get(kFirstPage);
      EXPECT_EQ(page.status, c.kept_page_status) << view;
      if (c.kept_page_status == 200) {
        EXPECT_TRUE(page.body == kept.body);
        EXPECT_FALSE(page.Header("age").empty());
        EXPECT_EQ(page.Header("etag"), kept.Header("etag"));
      }
    }
    EXPECT_EQ(HttpClient(node.port()).Get(kUnviewedPage).status, 503);
    EXPECT_EQ(HttpClient(node.port()).Get("/healthz").status, 503);
    EXPECT_EQ(HttpClient(node.port()).Post("/sortsave.asp", EntryForm("while down")).status, 503);
    const std::string said = "serving kept board pages";
    const std::string log = node.ErrorLog();
    if (c.kept_page_status == 200) {
      EXPECT_NE(log.find(said), std::string::npos) << log;
      EXPECT_EQ(log.find(said), log.rfind(said)) << "one line a minute\n" << log;
    } else {
      EXPECT_EQ(log.find(said), std::string::npos) << log;
    }

    pair.StartPrimary();
    pair.WaitForStandby(pair.primary_port(), PostgresStandbyPair::kStandbyName, "sync");
    ASSERT_TRUE(WaitFor([&] { return HttpClient(node.port()).Get("/healthz").status == 200; }));
    // The first view after may be the one that finds the server back.
    ASSERT_TRUE(
        WaitFor([&] { return HttpClient(node.port()).Get(kFirstPage).Header("age").empty(); }));
    const HttpReply saved = HttpClient(node.port()).Post("/sortsave.asp", EntryForm("after"));
    ASSERT_EQ(saved.status, 302);
    // The poster's browser sends back the cookies the save set (with a
    // freshness, the version it made).
    std::string cookies = "Cookie: ";
    const auto [from, to] = saved.headers.equal_range("set-cookie");
    for (auto it = from; it != to; ++it) cookies += it->second.substr(0, it->second.find(';')) + "; ";
    const HttpReply fresh = HttpClient(node.port()).Get(kFirstPage, {cookies});
    EXPECT_EQ(fresh.status, 200);
    EXPECT_TRUE(fresh.Header("age").empty());
    EXPECT_NE(fresh.body.find("after"), std::string::npos);
  }
}

}  // namespace
}  // namespace vorel::testing
