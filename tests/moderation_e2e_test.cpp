// Keeping a public board clean, against running `vorel serve` processes:
// the rate limit held by two servers on one board under concurrent posts,
// the save's refusals as the browser sees them, and each moderation
// command's effect on the board's next view.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "host/testing/temp_folder.h"
#include "tests/board_database.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

const std::string kHidden = "（此留言已由版主隱藏）";

std::string Entry(const std::string& name, const std::string& topic, const std::string& message,
                  const std::string& windows = "") {
  return Form({{"Name", name},
               {"E-Mail", name + "@example.com"},
               {"icq", ""},
               {"pro", "ASP"},
               {"quest", "SQL"},
               {"topic", topic},
               {"message", message},
               {"replyid", ""},
               {"windows", windows}});
}

std::string Data(const TempFolder& folder) { return (folder.path() / "data").string(); }

std::size_t Count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST(ModerationE2eTest, TwoServersOnOneBoardHoldOneRateLimitUnderConcurrentPosts) {
  TempFolder folder;
  ServerProcess first(folder.path(), {"--save-limit", "6/60"});
  ServerProcess second(folder.path(), {"--save-limit", "6/60"});
  constexpr int kThreads = 8;
  constexpr int kPostsEach = 4;
  std::atomic<int> stored{0};
  std::atomic<int> limited{0};
  std::atomic<int> other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client(t % 2 == 0 ? first.port() : second.port());
      for (int i = 0; i < kPostsEach; ++i) {
        const HttpReply r =
            client.Post("/sortsave.asp", Entry("p" + std::to_string(t), "t", std::to_string(i)));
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
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), 6);
  EXPECT_EQ(limited.load(), kThreads * kPostsEach - 6);
  EXPECT_EQ(other.load(), 0);
  EXPECT_EQ(ReadBoard(first.data_dir()).size(), 6u);
  // (Both servers write their log to the one file of the folder.)
  const std::string log = first.ErrorLog();
  EXPECT_NE(log.find("save refused: 127.0.0.1 made 6 saves in 60 s; retry after "),
            std::string::npos)
      << log;
}

TEST(ModerationE2eTest, RefusalsAsTheBrowserSeesThem) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  ASSERT_EQ(client.Get("/sort.asp").status, 200);  // the board's table is made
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
  for (const Case& c : cases) {
    const HttpReply r = client.Post("/sortsave.asp", c.form, c.headers);
    EXPECT_EQ(r.status, c.status) << c.label;
    EXPECT_NE(r.body.find(c.says), std::string::npos) << c.label << ": " << r.body;
    EXPECT_EQ(r.headers.count("set-cookie"), 0u) << c.label;
  }
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), 0u);

  // The board's own form, posted twice at once: one entry, the same answer twice.
  const std::string form = Entry("a", "t", "twice", "this");
  const HttpReply once = client.Post("/sortsave.asp", form, {"Origin: " + self});
  const HttpReply again = client.Post("/sortsave.asp", form, {"Origin: " + self});
  EXPECT_EQ(once.status, 302);
  EXPECT_EQ(again.status, 302);
  EXPECT_EQ(again.Header("location"), once.Header("location"));
  EXPECT_EQ(again.Header("set-cookie"), once.Header("set-cookie"));
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), 1u);
  const std::string log = server.ErrorLog();
  EXPECT_NE(log.find("save refused: posted from another site (Origin http://evil.example"),
            std::string::npos)
      << log;
}

TEST(ModerationE2eTest, EachCommandShowsOnTheNextView) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  for (const char* topic : {"first", "second", "third"}) {
    ASSERT_EQ(
        client.Post("/sortsave.asp", Entry("ann", topic, std::string(topic) + " words")).status,
        200);
  }
  const std::string data = Data(folder);
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 0u);

  // posts: newest first, with the client's address.
  CommandResult posts = RunVorel(folder.path(), {"posts", "--json", "--data", data});
  ASSERT_EQ(posts.exit_code, 0) << posts.err;
  std::istringstream lines(posts.out);
  std::vector<nlohmann::json> listed;
  for (std::string line; std::getline(lines, line);) listed.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(listed.size(), 3u) << posts.out;
  EXPECT_EQ(listed[0]["topic"], "third");
  EXPECT_EQ(listed[0]["address"], "127.0.0.1");
  EXPECT_EQ(listed[0]["message"], "third words");
  const std::string newest = std::to_string(listed[0]["id"].get<std::int64_t>());
  posts =
      RunVorel(folder.path(), {"posts", "--last", "1", "--address", "127.0.0.1", "--data", data});
  EXPECT_EQ(posts.out.rfind(newest + "  ", 0), 0u) << posts.out;
  EXPECT_NE(posts.out.find("ann <ann@example.com>  127.0.0.1  third: third words\n"),
            std::string::npos)
      << posts.out;

  // hide, unhide; an unknown ID changes nothing.
  CommandResult hid = RunVorel(folder.path(), {"hide", newest, "--reason", "spam", "--data", data});
  ASSERT_EQ(hid.exit_code, 0) << hid.err;
  EXPECT_EQ(hid.out, "hid 1 entry: " + newest + "\n");
  std::string page = client.Get("/sort.asp").body;
  EXPECT_EQ(Count(page, kHidden), 2u) << "topic and message";
  EXPECT_EQ(page.find("third words"), std::string::npos);
  EXPECT_NE(page.find("second words"), std::string::npos);
  const CommandResult unknown = RunVorel(folder.path(), {"unhide", newest, "999", "--data", data});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.err, "vorel unhide: no entry has the ID 999\n");
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 2u);
  ASSERT_EQ(RunVorel(folder.path(), {"unhide", newest, "--data", data}).exit_code, 0);
  page = client.Get("/sort.asp").body;
  EXPECT_EQ(Count(page, kHidden), 0u);
  EXPECT_NE(page.find("third words"), std::string::npos);

  // purge: every entry from the address.
  const CommandResult purged =
      RunVorel(folder.path(), {"purge", "--address", "127.0.0.1", "--since", "1h", "--data", data});
  ASSERT_EQ(purged.exit_code, 0) << purged.err;
  EXPECT_EQ(purged.out.rfind("hid 3 entries posted from 127.0.0.1: ", 0), 0u) << purged.out;
  EXPECT_EQ(Count(client.Get("/sort.asp").body, kHidden), 6u);

  // ban: a banned name is refused until the ban goes.
  const CommandResult added = RunVorel(folder.path(), {"ban", "add", "name", "Bob", "--days", "2",
                                                       "--reason", "spam", "--data", data});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(added.out.rfind("added ban 1: name Bob  added ", 0), 0u) << added.out;
  HttpReply refused = client.Post("/sortsave.asp", Entry("bob", "hi", "there"));
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.find("您已被禁止在本留言版留言"), std::string::npos) << refused.body;
  const CommandResult list = RunVorel(folder.path(), {"ban", "list", "--json", "--data", data});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  const nlohmann::json ban = nlohmann::json::parse(list.out);
  EXPECT_EQ(ban["id"], 1);
  EXPECT_EQ(ban["kind"], "name");
  EXPECT_EQ(ban["value"], "Bob");
  EXPECT_EQ(ban["reason"], "spam");
  EXPECT_EQ(ban["in_force"], true);
  EXPECT_EQ(
      RunVorel(folder.path(), {"ban", "add", "address", "300.1.2.3", "--data", data}).exit_code, 1);
  ASSERT_EQ(RunVorel(folder.path(), {"ban", "remove", "1", "--data", data}).exit_code, 0);
  EXPECT_EQ(RunVorel(folder.path(), {"ban", "remove", "1", "--data", data}).err,
            "vorel ban: there is no ban 1 (see vorel ban list)\n");
  EXPECT_EQ(client.Post("/sortsave.asp", Entry("bob", "hi", "there")).status, 200);
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), 4u);
}

}  // namespace
}  // namespace vorel::testing
