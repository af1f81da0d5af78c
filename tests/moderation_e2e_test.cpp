// Keeping a public board clean, against running `vorel serve` processes:
// the rate limit held by two servers on one board under concurrent posts,
// the save's refusals as the browser sees them, and, on each engine, each
// moderation command's effect on the board's next view and, with two
// nodes serving one board, a ban, the rate limit, a hidden and a purged
// entry holding on both.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "tests/board_database.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

// The text a hidden entry shows in place of its words. The page shows it once for the topic and
// once for the message, so the tests expect two per hidden entry: 2 for one, 6 for three.
const std::string kHidden = "（此留言已由版主隱藏）";

// Builds the body of a save as the board's form would send it. `windows` picks the kind of answer:
// left empty, a stored save answers 200, and with "this" it answers 302 with a location, which the
// double-post test depends on.
std::string Entry(const std::string& name, const std::string& topic, const std::string& message,
                  const std::string& windows = "") {
  return Form(EntryFields(name, topic, message, "", windows));
}

// Each search starts one character after the last match began, not after it ended, so overlapping
// matches count too: "aa" in "aaa" gives 2. The hidden notice can't overlap itself, so for it this
// is the plain number of places.
std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Eight threads send 4 posts each, 32 in all, half of the threads to each server on one folder.
// With a limit of 6 saves in 60 s, servers that each counted alone could store 12; exactly 6 shows
// that they share one count. The posts must all fall within one 60 s window for the numbers to
// hold.
TEST(ModerationE2eTest, TwoServersOnOneBoardHoldOneRateLimitUnderConcurrentPosts) {
  TempFolder folder;
  ServerProcess first(folder.path(), {"--save-limit", "6/60"});
  ServerProcess second(folder.path(), {"--save-limit", "6/60"});
  constexpr int kThreads = 8;
  constexpr int kPostsEach = 4;
  // The threads count into atomics and leave the expectations to the main thread, which reads the
  // totals after the joins. Every reply lands in exactly one of the three counts, so together they
  // come to 32.
  std::atomic<int> stored{0};
  std::atomic<int> limited{0};
  std::atomic<int> other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Even threads talk to the first server and odd ones to the second, each over a client of
      // its own, so that no client is shared between threads.
      HttpClient client(t % 2 == 0 ? first.port() : second.port());
      for (int i = 0; i < kPostsEach; ++i) {
        // Name and message together differ for each of the 32 posts, so none is a repeat of
        // another, which would be answered without a new entry. The eight names also show that the
        // limit doesn't go by name.
        const HttpReply r =
            client.Post("/sortsave.asp", Entry("p" + std::to_string(t), "t", std::to_string(i)));
        // A refusal counts as limited only when it is complete: 429, a wait of 1 to 60 seconds,
        // the message for the reader, and no cookie set. The status is tested first, so the wait
        // is parsed only from a 429.
        if (r.status == 200 && r.body == kClosePage) {
          ++stored;
        } else if (r.status == 429 && std::stoi(r.Header("retry-after")) >= 1 &&
                   std::stoi(r.Header("retry-after")) <= 60 &&
                   r.body.find("留言太頻繁") != std::string::npos &&
                   r.headers.count("set-cookie") == 0) {
          ++limited;
        } else {
          ++other;
        }
      }
    });
  }
  // The threads hold references to the counters, the servers and this function's other locals, so
  // they must end before the totals are read and before any of those go.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), 6);
  // 32 posts less the 6 stored leaves 26, each of which must have been refused by the limit and
  // not by some other error.
  EXPECT_EQ(limited.load(), kThreads * kPostsEach - 6);
  EXPECT_EQ(other.load(), 0);
  // Counts the rows themselves, so a save that was stored but answered as refused would show here
  // even though the replies add up.
  EXPECT_EQ(ReadBoard(first.data_dir()).size(), 6u);
  // (Both servers write their log to the one file of the folder.)
  const std::string log = first.ErrorLog();
  // The searched text stops before the number of seconds to wait, which depends on when the
  // refused post came.
  EXPECT_NE(log.find("save refused: 127.0.0.1 made 6 saves in 60 s; retry after "),
            std::string::npos)
      << log;
}

// Each refusal must give its status and its message, set no cookie and store nothing; then a
// repeated save must give the first one's answer without a second entry. The cases run against one
// server, so a row left by any of them would show in the count after the loop.
TEST(ModerationE2eTest, RefusalsAsTheBrowserSeesThem) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  ASSERT_EQ(client.Get("/sort.asp").status, 200);  // the board's table is made
  // The origin a browser would send for this board, port included; the posts that must be accepted
  // carry it.
  const std::string self = "http://127.0.0.1:" + std::to_string(server.port());
  struct Case {
    const char* label;
    std::string form;
    std::vector<std::string> headers;
    int status;
    const char* says;
  } cases[] = {
      {"another site's origin",
       Entry("a", "t", "m"),
       {"Origin: http://evil.example"},
       403,
       "不是從本留言版送出的"},
      {"null origin", Entry("a", "t", "m"), {"Origin: null"}, 403, "不是從本留言版送出的"},
      {"another site's referer",
       Entry("a", "t", "m"),
       {"Referer: http://evil.example/f.html"},
       403,
       "不是從本留言版送出的"},
      {"empty entry", Entry("a", " ", "\r\n"), {}, 400, "主題和留言都是空的"},
      {"four links",
       Entry("a", "www.a.example", "http://b https://c http://d"),
       {},
       400,
       "留言中的網址太多（最多 3 個）"},
  };
  // The checks are EXPECTs with the case's label, so one wrong refusal doesn't keep the later
  // cases from running.
  for (const Case& c : cases) {
    const HttpReply r = client.Post("/sortsave.asp", c.form, c.headers);
    EXPECT_EQ(r.status, c.status) << c.label;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << c.label << ": " << r.body;
    EXPECT_EQ(r.headers.count("set-cookie"), 0u) << c.label;
  }
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), 0u);

  // The board's own form, posted twice at once: one entry, the same answer twice.
  const std::string form = Entry("a", "t", "twice", "this");
  // Sent with windows "this", so the answer is a redirect whose location and cookie can be
  // compared between the two posts.
  const HttpReply once = client.Post("/sortsave.asp", form, {"Origin: " + self});
  const HttpReply again = client.Post("/sortsave.asp", form, {"Origin: " + self});
  EXPECT_EQ(once.status, 302);
  EXPECT_EQ(again.status, 302);
  // The second post is answered as the first was, with the same location, though only one row is
  // stored.
  EXPECT_EQ(again.Header("location"), once.Header("location"));
  // The cookie's expiry is worked out per request and may be a second apart.
  const auto without_expiry = [](std::string cookie) {
    // Cuts from "; expires=" up to the next semicolon; the search for that one starts at `at + 1`
    // to step over the semicolon just found. When the expiry comes last, find gives npos, and
    // erase stops at the end of the string.
    const auto at = cookie.find("; expires=");
    if (at != std::string::npos) cookie.erase(at, cookie.find(';', at + 1) - at);
    return cookie;
  };
  EXPECT_EQ(without_expiry(again.Header("set-cookie")), without_expiry(once.Header("set-cookie")));
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), 1u);
  const std::string log = server.ErrorLog();
  // Stops after the origin's host and leaves the end of the line open. The origin is the one the
  // first case sent, so the log names where a refused post came from.
  EXPECT_NE(log.find("save refused: posted from another site (Origin http://evil.example"),
            std::string::npos)
      << log;
}

// One board on each engine, named by its connection string to the servers
// and the commands alike.
class BoardModerationE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // Googletest makes a new fixture for each test and engine, so each run starts on a board of its
  // own. IDs and ban numbers can therefore be expected to start afresh, as in "ban 1".
  const FreshDatabase board_{GetParam()};
  // `args` of a command, with the board's connection string.
  std::vector<std::string> On(std::vector<std::string> args) const {
    // The option goes at the end, so a command's name stays first in the list; a server started
    // with On({}) gets the connection string alone.
    args.insert(args.end(), {"--connect-string", board_.connect_string()});
    return args;
  }
};

// Runs the commands one after another on the same three entries while the server keeps running.
// The steps build on each other: hide and unhide leave three visible entries, purge hides all
// three, and the ban is added and removed before the last save makes a fourth row.
TEST_P(BoardModerationE2eTest, EachCommandShowsOnTheNextView) {
  TempFolder folder;
  ServerProcess server(folder.path(), On({}));
  HttpClient client(server.port());
  for (const char* topic : {"first", "second", "third"}) {
    ASSERT_EQ(
        client.Post("/sortsave.asp", Entry("ann", topic, std::string(topic) + " words")).status,
        200);
  }
  // The count before any command, so the notices found later come from the commands.
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 0u);

  // posts: newest first, with the client's address.
  CommandResult posts = RunVorel(folder.path(), On({"posts", "--json"}));
  ASSERT_EQ(posts.exit_code, 0) << posts.err;
  std::istringstream lines(posts.out);
  std::vector<nlohmann::json> listed;
  // The JSON listing holds one object per line, so each line is parsed by itself; a line that
  // isn't JSON makes parse throw and fails the test.
  for (std::string line; std::getline(lines, line);) listed.push_back(nlohmann::json::parse(line));
  // An ASSERT, since the lines after it index the list.
  ASSERT_EQ(listed.size(), 3u) << posts.out;
  EXPECT_EQ(listed[0]["topic"], "third");
  EXPECT_EQ(listed[0]["address"], "127.0.0.1");
  EXPECT_EQ(listed[0]["message"], "third words");
  // The ID is taken from the listing instead of being assumed, and kept as text because the
  // commands below take it as an argument.
  const std::string newest = std::to_string(listed[0]["id"].get<std::int64_t>());
  posts = RunVorel(folder.path(), On({"posts", "--last", "1", "--address", "127.0.0.1"}));
  // rfind with position 0 looks only at the start of the string, so this is a test for a prefix:
  // the line must begin with the ID and two spaces. What lies between the ID and the name is left
  // unchecked.
  EXPECT_EQ(posts.out.rfind(newest + "  ", 0), 0u) << posts.out;
  EXPECT_NE(posts.out.find("ann <ann@example.com>  127.0.0.1  third: third words\n"),
            std::string::npos)
      << posts.out;

  // hide, unhide; an unknown ID changes nothing.
  CommandResult hid = RunVorel(folder.path(), On({"hide", newest, "--reason", "spam"}));
  ASSERT_EQ(hid.exit_code, 0) << hid.err;
  EXPECT_EQ(hid.out, "hid 1 entry: " + newest + "\n");
  std::string page = client.Get("/sort.asp").body;
  // Only the newest entry is hidden: its own words are gone from the page while the second entry's
  // still show.
  EXPECT_EQ(Count(page, kHidden), 2u) << "topic and message";
  EXPECT_EQ(page.find("third words"), std::string::npos);
  EXPECT_NE(page.find("second words"), std::string::npos);
  // One known ID and one unknown in the same command: the whole command fails, and the known entry
  // stays hidden, as the count of 2 after it shows. Unhiding by itself then works.
  const CommandResult unknown = RunVorel(folder.path(), On({"unhide", newest, "999"}));
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "vorel unhide: no entry has the ID 999\n");
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 2u);
  ASSERT_EQ(RunVorel(folder.path(), On({"unhide", newest})).exit_code, 0);
  page = client.Get("/sort.asp").body;
  EXPECT_EQ(Count(page, kHidden), 0u);
  EXPECT_NE(page.find("third words"), std::string::npos);

  // purge: every entry from the address.
  const CommandResult purged =
      RunVorel(folder.path(), On({"purge", "--address", "127.0.0.1", "--since", "1h"}));
  ASSERT_EQ(purged.exit_code, 0) << purged.err;
  // Checks only the start, since the IDs of the three entries follow. The entry unhidden above is
  // among them.
  EXPECT_EQ(purged.out.rfind("hid 3 entries posted from 127.0.0.1: ", 0), 0u) << purged.out;
  // Three entries with two notices each: 3 × 2 = 6.
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 6u);

  // ban: a banned name is refused until the ban goes.
  const CommandResult added =
      RunVorel(folder.path(), On({"ban", "add", "name", "Bob", "--days", "2", "--reason", "spam"}));
  ASSERT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(added.out.rfind("added ban 1: name Bob  added ", 0), 0u) << added.out;
  HttpReply refused = client.Post("/sortsave.asp", Entry("bob", "hi", "there"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.find("您已被禁止在本留言版留言"), std::string::npos) << refused.body;
  const CommandResult list = RunVorel(folder.path(), On({"ban", "list", "--json"}));
  ASSERT_EQ(list.exit_code, 0) << list.err;
  // There is a single ban, so the whole output parses as one JSON object.
  const nlohmann::json ban = nlohmann::json::parse(list.out);
  EXPECT_EQ(ban["id"], 1);
  EXPECT_EQ(ban["kind"], "name");
  EXPECT_EQ(ban["value"], "Bob");
  EXPECT_EQ(ban["reason"], "spam");
  EXPECT_EQ(ban["in_force"], true);
  // 300 is more than a part of an IPv4 address can hold (255), so the command must fail without
  // adding a ban.
  EXPECT_EQ(RunVorel(folder.path(), On({"ban", "add", "address", "300.1.2.3"})).exit_code, 1);
  ASSERT_EQ(RunVorel(folder.path(), On({"ban", "remove", "1"})).exit_code, 0);
  // Removing the same ban twice must give an error the second time, which also shows that the
  // first removal took effect.
  EXPECT_EQ(RunVorel(folder.path(), On({"ban", "remove", "1"})).err,
            "vorel ban: there is no ban 1 (see vorel ban list)\n");
  EXPECT_EQ(client.Post("/sortsave.asp", Entry("bob", "hi", "there")).status, 200);
  // The three purged entries are still rows, since purging hides and doesn't delete; with Bob's
  // accepted save that makes 4, and the refused one added none.
  EXPECT_EQ(ReadBoard(board_.connect_string()).size(), 4u);
}

// Two nodes serving one board: each has its own folder and log, and the
// board is all they share.
TEST_P(BoardModerationE2eTest, ABanAndTheRateLimitHoldOnBothNodes) {
  TempFolder folder_a;
  TempFolder folder_b;
  // Both nodes get the same limit of 4 saves in 60 s. Their folders differ, so a common count can
  // come only through the board's database.
  ServerProcess a(folder_a.path(), On({"--save-limit", "4/60"}));
  ServerProcess b(folder_b.path(), On({"--save-limit", "4/60"}));
  HttpClient to_a(a.port());
  HttpClient to_b(b.port());
  ASSERT_EQ(to_a.Post("/sortsave.asp", Entry("ann", "one", "m1")).status, 200);
  ASSERT_EQ(to_b.Post("/sortsave.asp", Entry("ann", "two", "m2")).status, 200);

  // A ban made against the database refuses the next save on both nodes;
  // the refused saves count for nothing.
  ASSERT_EQ(RunVorel(folder_a.path(), On({"ban", "add", "name", "Bob"})).exit_code, 0);
  // Both nodes are already running and have served saves when the ban is made, so each must notice
  // it without a restart.
  for (HttpClient* node : {&to_a, &to_b}) {
    const HttpReply refused = node->Post("/sortsave.asp", Entry("bob", "hi", "there"));
    EXPECT_EQ(refused.status, 403) << refused.body;
    EXPECT_NE(refused.body.find("您已被禁止在本留言版留言"), std::string::npos) << refused.body;
  }
  ASSERT_EQ(RunVorel(folder_a.path(), On({"ban", "remove", "1"})).exit_code, 0);
  // These are the third and fourth saves of the window. Had the two refused posts counted, the
  // window would already hold four and both would get 429.
  EXPECT_EQ(to_a.Post("/sortsave.asp", Entry("bob", "three", "m3")).status, 200);
  EXPECT_EQ(to_b.Post("/sortsave.asp", Entry("bob", "four", "m4")).status, 200);

  // Four saves from 127.0.0.1, two through each node: the fifth is refused on either.
  for (HttpClient* node : {&to_a, &to_b}) {
    // Each node has stored only two entries itself, below its limit of 4, so a 429 from both means
    // each one counts the other's saves as well.
    const HttpReply limited = node->Post("/sortsave.asp", Entry("ann", "five", "m5"));
    EXPECT_EQ(limited.status, 429) << limited.body;
    EXPECT_GE(std::stoi(limited.Header("retry-after")), 1);
  }
  EXPECT_EQ(ReadBoard(board_.connect_string()).size(), 4u);
}

TEST_P(BoardModerationE2eTest, HiddenAndPurgedEntriesLeaveBothNodesNextViewAndFeed) {
  TempFolder folder_a;
  TempFolder folder_b;
  ServerProcess a(folder_a.path(), On({}));
  ServerProcess b(folder_b.path(), On({}));
  HttpClient to_a(a.port());
  HttpClient to_b(b.port());
  for (const char* topic : {"first", "second", "third"}) {
    // The second entry goes in through node b, while the command that hides it runs in node a's
    // folder: neither the node that took the save nor the folder of the command may matter.
    HttpClient& node = std::string(topic) == "second" ? to_b : to_a;
    ASSERT_EQ(node.Post("/sortsave.asp", Entry("ann", topic, std::string(topic) + " words")).status,
              200);
  }
  // Each node's page and feed, as it keeps them, before the change.
  for (HttpClient* node : {&to_a, &to_b}) {
    // These reads come before the hide on purpose: had a node not made its page and feed yet, the
    // checks below couldn't tell an updated copy from one made for the first time.
    EXPECT_NE(node->Get("/sort.asp").body.find("second words"), std::string::npos);
    EXPECT_NE(node->Get("/feed.atom").body.find("second words"), std::string::npos);
  }
  std::string second;
  // Finds the entry's ID by its topic in the database, so the test doesn't rest on how the saves
  // were numbered.
  for (const StoredRow& row : ReadBoard(board_.connect_string())) {
    if (row["TOPIC"] == "second") second = row["ID"];
  }
  ASSERT_EQ(RunVorel(folder_a.path(), On({"hide", second})).exit_code, 0);
  for (HttpClient* node : {&to_a, &to_b}) {
    const std::string page = node->Get("/sort.asp").body;
    EXPECT_EQ(Count(page, kHidden), 2u) << "topic and message";
    EXPECT_EQ(page.find("second words"), std::string::npos);
    const std::string feed = node->Get("/feed.atom").body;
    EXPECT_EQ(feed.find("second words"), std::string::npos) << feed;
    // The third entry must still be in the feed; an empty or broken feed would also lack the
    // second one's words.
    EXPECT_NE(feed.find("third words"), std::string::npos) << feed;
  }

  // Run from node b's folder this time and without --since. The entry already hidden is included,
  // and the count below still has two notices for it, not four.
  const CommandResult purged = RunVorel(folder_b.path(), On({"purge", "--address", "127.0.0.1"}));
  ASSERT_EQ(purged.exit_code, 0) << purged.err;
  for (HttpClient* node : {&to_a, &to_b}) {
    const std::string page = node->Get("/sort.asp").body;
    EXPECT_EQ(Count(page, kHidden), 6u);
    // " words" ends every message posted here, so one search covers all three entries.
    EXPECT_EQ(page.find(" words"), std::string::npos);
    EXPECT_EQ(node->Get("/feed.atom").body.find(" words"), std::string::npos);
  }
}

// Runs each TEST_P above once for every engine in kEngines, with EngineName giving the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, BoardModerationE2eTest, ::testing::ValuesIn(kEngines),
                         EngineName);

}  // namespace
}  // namespace vorel::testing
