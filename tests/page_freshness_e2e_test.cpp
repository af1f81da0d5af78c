// Two `vorel serve` nodes with --page-freshness on one PostgreSQL server:
// a save through one node is heard of by the other at once (LISTEN/NOTIFY),
// a write nobody announced shows only when the freshness runs out or to the
// poster whose cookie names a newer version, and exact mode sees it at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "db/testing/postgres_standby_pair.h"
#include "tests/board_database.h"
#include "tests/http_client.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

std::string EntryForm(const std::string& message) { return Form(PostedEntry("p", message)); }

constexpr char kFirstPage[] = "/sort.asp?nextrecord=30";

class PageFreshnessE2eTest : public ::testing::Test {
 protected:
  std::vector<std::string> NodeArgs(const std::string& freshness_ms) const {
    return {"--connect-string", connect_string_, "--page-freshness", freshness_ms};
  }
  bool Shows(unsigned short port, const std::string& text,
             const std::vector<std::string>& headers = {}) {
    const HttpReply page = HttpClient(port).Get(kFirstPage, headers);
    EXPECT_EQ(page.status, 200);
    return page.body.find(text) != std::string::npos;
  }
  // The version row as "STAMP.VERSION", read with psql.
  std::string VersionRow() {
    std::string row = pair_.Query(pair_.primary_port(),
                                  "SELECT STAMP || '.' || VERSION FROM sort_version WHERE ID = 1");
    while (!row.empty() && (row.back() == '\n' || row.back() == ' ')) row.pop_back();
    return row;
  }

  PostgresStandbyPair pair_;
  const std::string connect_string_ =
      "Provider=PostgreSQL; Data Source=" + PostgresStandbyPair::DataSourceAt(pair_.primary_port());
};

// A save made through node A: B, which keeps the page for ten minutes,
// hears of it and shows it; A's answer sets the poster's cookie to the
// version the save made.
TEST_F(PageFreshnessE2eTest, ASaveThroughOneNodeIsHeardOfByTheOther) {
  TempFolder folder_a, folder_b;
  ServerProcess node_a(folder_a.path(), NodeArgs("600000"));
  ServerProcess node_b(folder_b.path(), NodeArgs("600000"));
  ASSERT_EQ(HttpClient(node_a.port()).Post("/sortsave.asp", EntryForm("first")).status, 302);
  ASSERT_TRUE(Shows(node_b.port(), "first"));

  const HttpReply saved = HttpClient(node_a.port()).Post("/sortsave.asp", EntryForm("second"));
  ASSERT_EQ(saved.status, 302);
  std::string cookies;
  const auto [from, to] = saved.headers.equal_range("set-cookie");
  for (auto it = from; it != to; ++it) cookies += it->second + "\n";
  std::string version;  // as the cookie writes it: "-" and "." escaped
  for (const char c : VersionRow())
    version += c == '-' ? "%2D" : c == '.' ? "%2E" : std::string(1, c);
  EXPECT_NE(cookies.find("vorelsaw=v=" + version + ";"), std::string::npos) << cookies;
  EXPECT_TRUE(WaitFor([&] { return Shows(node_b.port(), "second"); }));
}

// An UPDATE made with psql sends no notice: within its freshness a node
// still serves the page it checked, except to a poster whose cookie names
// the newer version; exact mode shows it at once.
TEST_F(PageFreshnessE2eTest, AnUnannouncedWriteShowsToThePosterWhoseCookieNamesIt) {
  TempFolder folder_fresh, folder_exact;
  ServerProcess fresh(folder_fresh.path(), NodeArgs("600000"));
  ServerProcess exact(folder_exact.path(), NodeArgs("0"));
  ASSERT_EQ(HttpClient(exact.port()).Post("/sortsave.asp", EntryForm("original")).status, 302);
  ASSERT_TRUE(Shows(fresh.port(), "original"));
  // Once a save through the other node is heard of, the node listens.
  ASSERT_EQ(HttpClient(exact.port()).Post("/sortsave.asp", EntryForm("heard")).status, 302);
  ASSERT_TRUE(WaitFor([&] { return Shows(fresh.port(), "heard"); }));
  // The save's notice may come after the listening began, and after the
  // view that showed it: one more view, a moment later, takes it in.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(Shows(fresh.port(), "original"));
  const std::string before = VersionRow();

  pair_.Query(pair_.primary_port(), "UPDATE sort SET MESSAGE = 'amended'");
  const std::string after = VersionRow();
  ASSERT_NE(after, before);

  EXPECT_TRUE(Shows(exact.port(), "amended"));
  EXPECT_TRUE(Shows(fresh.port(), "original"));
  EXPECT_TRUE(Shows(fresh.port(), "original", {"Cookie: vorelsaw=v=" + before}));
  EXPECT_TRUE(Shows(fresh.port(), "amended", {"Cookie: vorelsaw=v=" + after}));
  // That check serves the others too.
  EXPECT_TRUE(Shows(fresh.port(), "amended"));
}

}  // namespace
}  // namespace vorel::testing
