// `vorel serve --metrics-address` as an operator's monitoring meets it: a
// real Prometheus scraping it reads each figure moved by exactly what was
// done, promtool takes its scrape, /metrics is on its own listener only,
// and a database server that stops shows in the failure counters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "db/testing/postgres_processes.h"
#include "db/testing/postgres_standby_pair.h"
#include "tests/http_client.h"
#include "tests/prometheus_process.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Runs real server processes with a metrics listener, sends them requests and compares the figures
// from before and after. MeteredServer joins a server to a metrics port picked beforehand; its
// scrapes are read straight from /metrics, and SeriesIn takes one series out of the text. The
// Prometheus test asks a real Prometheus instead, once it has scraped later than the requests. The
// order matters: send the requests, let the server settle, then read. Entry supplies the form of a
// post the server stores, which tests alter to have one refused.
std::map<std::string, std::string> Entry(const std::string& message) {
  return {{"Name", "小明"},     {"E-Mail", "m@x.tw"}, {"icq", ""},
          {"pro", "ASP"},       {"quest", "SQL"},     {"topic", "主題"},
          {"message", message}, {"replyid", ""},      {"windows", ""}};
}

// Wall-clock time, because Prometheus stamps its samples with Unix time; a steady clock could not
// be compared with them.
double UnixNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The value of one series in a scrape ("name{labels}" as written there).
std::optional<double> SeriesIn(const std::string& scrape, const std::string& series) {
  std::istringstream lines(scrape);
  for (std::string line; std::getline(lines, line);) {
    // The added space makes the name match whole: "vorel_commits_total" finds the line
    // "vorel_commits_total 2" and gives 2, but not a longer name or one with labels. Labels must
    // be given in the order the scrape writes them.
    if (line.starts_with(series + " ")) return std::stod(line.substr(series.size() + 1));
  }
  return std::nullopt;
}

// A server with its metrics on a free port of 127.0.0.1.
struct MeteredServer {
  explicit MeteredServer(const fs::path& folder, std::vector<std::string> extra = {})
      : metrics_port(FreePort()), server(folder, [&] {
          // The options are added to the constructor's own copy of the list, after those of the
          // caller, and handed to the server as it is built.
          extra.push_back("--metrics-address");
          extra.push_back("127.0.0.1:" + std::to_string(metrics_port));
          return extra;
        }()) {}

  std::string Scrape() const {
    // Each scrape opens a new connection. A wrong status is recorded as a failure, but the body is
    // still returned, so the caller goes on.
    HttpReply reply = HttpClient(metrics_port).Get("/metrics");
    EXPECT_EQ(reply.status, 200);
    return reply.body;
  }

  // A scrape once no request is under way: a request is counted once its
  // answer has gone, which may be a moment after the client read it. The
  // bound only keeps a server that never settles from hanging the test.
  std::string SettledScrape() const {
    std::string scrape = Scrape();
    // A scrape without the series also counts as unsettled, since an empty optional differs from
    // 0.0. The waits add up to about 20 seconds at most, after which the last scrape is returned
    // as it is.
    for (int waits = 0; waits < 2000 && SeriesIn(scrape, "vorel_http_requests_in_progress") != 0.0;
         ++waits) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      scrape = Scrape();
    }
    return scrape;
  }

  // Must stay declared before server: members are initialized in this order, and the server's
  // options are built from this port.
  unsigned short metrics_port;
  ServerProcess server;
};

TEST(MetricsE2eTest, PrometheusReadsEachCounterMovedByExactlyWhatWasDone) {
  TempFolder folder;
  fs::create_directories(folder.path() / "prometheus");
  MeteredServer metered(folder.path());
  PrometheusProcess prometheus(folder.path() / "prometheus", metered.metrics_port);
  const std::vector<std::string> queries = {
      R"(vorel_http_requests_total{kind="board",method="GET",status="2xx"})",
      R"(vorel_http_requests_total{kind="other",method="GET",status="4xx"})",
      R"(vorel_http_requests_total{kind="save",method="POST",status="2xx"})",
      R"(vorel_http_requests_total{kind="save",method="POST",status="4xx"})",
      R"(vorel_http_request_duration_seconds_count{kind="board"})",
      R"(vorel_saves_total{result="stored"})",
      R"(vorel_saves_total{result="cross_site"})",
      R"(vorel_saves_total{result="bad_input"})",
      R"(vorel_saves_total{result="failed"})",
      R"(vorel_commits_total)",
      R"(vorel_commit_saves_sum)",
  };
  // Makes sure Prometheus holds a sample before the first query. Each series must exist before
  // anything has happened, or the ASSERT_TRUE below stops the test.
  prometheus.WaitForScrapeAfter(UnixNow());
  std::map<std::string, double> before;
  for (const std::string& query : queries) {
    const std::optional<double> value = prometheus.Query(query);
    ASSERT_TRUE(value) << query << "\n" << metered.Scrape();
    before[query] = *value;
  }

  HttpClient client(metered.server.port());
  for (int i = 0; i < 3; ++i) ASSERT_EQ(client.Get("/sort.asp").status, 200);
  // This and the next request are both counted as kind "other" with a 4xx status, hence the 2
  // expected for queries[1].
  ASSERT_EQ(client.Get("/no-such-page").status, 404);
  ASSERT_EQ(client.Get("/metrics").status, 404);
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Entry("one"))).status, 200);
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Entry("two"))).status, 200);
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Entry("three")), {"Origin: http://elsewhere.example"})
                .status,
            403);
  // With both topic and message empty the post is refused as bad input. Together with the
  // cross-site refusal above it makes the two 4xx saves.
  std::map<std::string, std::string> empty = Entry("");
  empty["topic"] = "";
  ASSERT_EQ(client.Post("/sortsave.asp", Form(empty)).status, 400);
  // Called only for its wait. Without it Prometheus could scrape before the last request is
  // counted, and the scrape awaited next would be one short.
  metered.SettledScrape();
  prometheus.WaitForScrapeAfter(UnixNow());

  // Tied to queries by index, so a query added or moved there must be matched here. The two stored
  // posts are sent one after the other, each answered before the next, which gives two commits
  // holding two saves in all.
  const std::map<std::string, double> moved = {
      {queries[0], 3}, {queries[1], 2}, {queries[2], 2},  {queries[3], 2},
      {queries[4], 3}, {queries[5], 2}, {queries[6], 1},  {queries[7], 1},
      {queries[8], 0}, {queries[9], 2}, {queries[10], 2},
  };
  for (const auto& [query, by] : moved) {
    const std::optional<double> value = prometheus.Query(query);
    ASSERT_TRUE(value) << query;
    // Exact equality is sound for these doubles, as small whole numbers are held without rounding.
    EXPECT_EQ(*value - before[query], by) << query;
  }
}

TEST(MetricsE2eTest, AScrapePassesPromtoolsLint) {
  TempFolder folder;
  MeteredServer metered(folder.path());
  HttpClient client(metered.server.port());
  ASSERT_EQ(client.Get("/sort.asp", {"Accept-Encoding: gzip"}).status, 200);
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Entry("one"))).status, 200);
  const fs::path scrape = folder.path() / "scrape.txt";
  // The temporary stream is closed at the end of this statement, so the whole scrape is on disk
  // before promtool reads it.
  std::ofstream(scrape) << metered.Scrape();
  const fs::path lint = folder.path() / "lint.txt";
  const std::string command =
      "promtool check metrics < " + scrape.string() + " > " + lint.string() + " 2>&1";
  std::ifstream said(lint);
  EXPECT_EQ(std::system(command.c_str()), 0)
      << std::string(std::istreambuf_iterator<char>(said), {});
}

TEST(MetricsE2eTest, TheBoardsPortHasNoMetricsAndTheMetricsPortNothingElse) {
  TempFolder folder;
  MeteredServer metered(folder.path());
  struct Case {
    const char* label;
    bool on_metrics_port;
    std::string method, target;
    int status;
  };
  const std::vector<Case> cases = {
      {"the figures", true, "GET", "/metrics", 200},
      {"the figures' head", true, "HEAD", "/metrics", 200},
      {"a post to the figures", true, "POST", "/metrics", 405},
      {"the board on the metrics port", true, "GET", "/sort.asp", 404},
      {"a file on the metrics port", true, "GET", "/", 404},
      {"the figures on the board's port", false, "GET", "/metrics", 404},
  };
  for (const Case& c : cases) {
    // A client is tied to one port, so each case makes its own.
    HttpClient client(c.on_metrics_port ? metered.metrics_port : metered.server.port());
    const HttpReply reply = client.Send(c.method, c.target, "", {});
    EXPECT_EQ(reply.status, c.status) << c.label;
    if (c.status == 200) {
      EXPECT_EQ(reply.Header("content-type"), "text/plain; version=0.0.4; charset=utf-8")
          << c.label;
    }
  }
  // The metrics port's requests are neither counted nor logged as the board's.
  const std::string scrape = metered.SettledScrape();
  // The server is new, so the total itself can be checked. Only the last case counts; had the two
  // 404s on the metrics port been counted too, this would be 3.
  EXPECT_EQ(
      SeriesIn(scrape, R"(vorel_http_requests_total{kind="other",method="GET",status="4xx"})"),
      1.0);
  // The status is part of the text searched for, since the board's own 404 for /metrics is a
  // request of the board.
  EXPECT_EQ(metered.server.ErrorLog().find("/metrics HTTP/1.1\" 200"), std::string::npos);
}

TEST(MetricsE2eTest, AnIpv6MetricsAddressIsWrittenInBrackets) {
  TempFolder folder;
  const unsigned short port = FreePort();
  // The brackets keep the colons of the address apart from the one before the port; the client
  // below takes the bare address.
  ServerProcess server(folder.path(), {"--metrics-address", "[::1]:" + std::to_string(port)});
  const HttpReply reply = HttpClient(port, "::1").Get("/metrics");
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("vorel_build_info{version="), std::string::npos) << reply.body;
}

TEST(MetricsE2eTest, ADatabaseServerStoppedShowsInTheFailureCountersAndTheHealthFigures) {
  TempFolder folder;
  PostgresStandbyPair databases;
  // Declared before the metered server and so destroyed after it: the server is gone before its
  // databases are.
  MeteredServer metered(
      folder.path(),
      {"--connect-string",
       "Provider=PostgreSQL; Data Source=" +
           PostgresStandbyPair::DataSourceAt(databases.primary_port()) + " connect_timeout=2",
       "--statement-timeout", "2000"});
  HttpClient client(metered.server.port());
  // Shows that the database is reachable before the first figures are taken, so the 503s below
  // come from stopping it.
  ASSERT_EQ(client.Get("/healthz").status, 200);
  const std::string before = metered.SettledScrape();
  databases.StopPrimaryHard();
  EXPECT_EQ(client.Get("/sort.asp").status, 503);
  EXPECT_EQ(client.Get("/healthz").status, 503);
  EXPECT_EQ(HttpClient(metered.server.port()).Post("/sortsave.asp", Form(Entry("x"))).status, 503);
  const std::string after = metered.SettledScrape();
  const auto moved = [&](const std::string& series) {
    // A series missing from both scrapes moves by 0, which fails the checks below instead of
    // passing unseen.
    return SeriesIn(after, series).value_or(-1) - SeriesIn(before, series).value_or(-1);
  };
  // Three requests meet the stopped database: the page, the health check and the save. Three is
  // therefore the least this can move, while the figures below each belong to one of those
  // requests and are exact.
  EXPECT_GE(moved(R"(vorel_database_failures_total{kind="unavailable"})"), 3) << after;
  EXPECT_EQ(moved(R"(vorel_saves_total{result="database_unavailable"})"), 1) << after;
  EXPECT_EQ(moved(R"(vorel_http_requests_total{kind="health",method="GET",status="5xx"})"), 1);
  EXPECT_EQ(moved(R"(vorel_http_requests_total{kind="board",method="GET",status="5xx"})"), 1);
}

}  // namespace
}  // namespace vorel::testing
