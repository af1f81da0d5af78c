// Posting the entry form to a running `vorel serve`, on each database
// engine: the stored rows, the answers, the cookie read back by the form, a
// failed save, a restart, many posters at once, two servers on one board;
// and the same saves giving the same pages on both engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "db/testing/other_process.h"
#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "tests/board_database.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

std::map<std::string, std::string> Post(const std::string& name, const std::string& mail,
                                        const std::string& replyid, const std::string& windows) {
  return {{"Name", name},
          {"E-Mail", mail},
          {"icq", "123456"},
          {"pro", "ASP"},
          {"quest", "SQL"},
          {"topic", "主題"},
          {"message", "第一行\r\n<b>二</b>"},
          {"replyid", replyid},
          {"windows", windows}};
}

// A board for a test's servers: the book.db of their data folder, or a
// database of the test's PostgreSQL server.
class SaveE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  const std::filesystem::path& folder() const { return board_.folder().path(); }
  // `vorel serve`'s arguments for the board.
  std::vector<std::string> BoardArgs() const {
    if (GetParam() == db::Dialect::kSqlite) return {};
    return {"--connect-string", board_.connect_string()};
  }
  std::vector<StoredRow> Rows(const ServerProcess& server) const {
    if (GetParam() == db::Dialect::kSqlite) return ReadBoard(server.data_dir());
    return ReadBoard(board_.connect_string());
  }

  FreshDatabase board_{GetParam()};
};

TEST_P(SaveE2eTest, PostsReplyAndCookieThroughTheRunningServer) {
  ServerProcess server(folder(), BoardArgs());
  HttpClient client(server.port());

  HttpReply first = client.Post("/sortsave.asp", Form(Post("小明", "m@x.tw", "", "this")));
  EXPECT_EQ(first.status, 302) << server.ErrorLog();
  EXPECT_EQ(first.Header("location"), "sort.asp?nextrecord=30");
  const std::string cookie = first.Header("set-cookie");
  EXPECT_EQ(cookie.rfind("talven=Name=%E5%B0%8F%E6%98%8E&E%2DMail=m%40x%2Etw&icq=123456; ", 0), 0u)
      << cookie;

  auto rows = Rows(server);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["ORDER1"], "999999");
  EXPECT_EQ(rows[0]["ORDER2"], "0");
  EXPECT_EQ(rows[0]["EXPER"], "1");
  EXPECT_EQ(rows[0]["MESSAGE"], "第一行<br>\n&lt;b&gt;二&lt;/b&gt;");
  const std::string parent_id = rows[0]["ID"];

  // A reply from the pop-up: the close page, the reply's keys, the counts.
  HttpReply reply = client.Post("/sortsave.asp", Form(Post("小明", "m@x.tw", parent_id, "")));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, kClosePage);
  rows = Rows(server);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["ORDER3"], "1");
  EXPECT_EQ(rows[1]["ORDER1"], "999999-0");
  EXPECT_EQ(rows[1]["ORDER2"], "1");
  EXPECT_EQ(rows[0]["EXPER"], "2");
  EXPECT_EQ(rows[1]["EXPER"], "2");

  // The entry form reads the cookie back.
  const std::string cookie_pair = cookie.substr(0, cookie.find(';'));
  HttpReply form = client.Get("/sortinput.asp", {"Cookie: " + cookie_pair});
  EXPECT_NE(form.body.find("name=\"Name\" size=\"20\" value=\"小明\""), std::string::npos);
  EXPECT_NE(form.body.find("name=\"E-Mail\" size=\"20\" value=\"m@x.tw\""), std::string::npos);
  EXPECT_NE(form.body.find("name=\"icq\" size=\"20\" value=\"123456\""), std::string::npos);

  // The data survives a restart.
  EXPECT_EQ(server.Stop(), 0) << server.ErrorLog();
  ServerProcess again(folder(), BoardArgs());
  EXPECT_EQ(Rows(again).size(), 2u);
}

// A save reached by a link (a crawler, a link prefetcher, an image on
// another site) stored an empty entry: only a post saves.
TEST_P(SaveE2eTest, SaveByAnyMethodButPostStoresNothing) {
  ServerProcess server(folder(), BoardArgs());
  HttpClient client(server.port());
  const std::string form = Form(Post("a", "a@x", "", "this"));
  ASSERT_EQ(client.Post("/sortsave.asp", form).status, 302);
  for (const std::string method : {"GET", "HEAD", "PUT", "DELETE"}) {
    const HttpReply reply =
        client.Send(method, "/sortsave.asp?" + form, method == "PUT" ? form : std::string(), {});
    EXPECT_EQ(reply.status, 405) << method;
    EXPECT_EQ(reply.Header("allow"), "POST") << method;
  }
  const auto rows = Rows(server);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["EXPER"], "1");  // no save ran, not even the count's raising
  auto next = Post("a", "a@x", "", "this");
  next["message"] = "the next one";
  EXPECT_EQ(client.Post("/sortsave.asp", Form(next)).status, 302);
  EXPECT_EQ(Rows(server).size(), 2u);
}

TEST_P(SaveE2eTest, FailedSaveIsBadInputAndLeavesTheTableAsItWas) {
  ServerProcess server(folder(), BoardArgs());
  HttpClient client(server.port());
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Post("a", "a@x", "", "this"))).status, 302);
  const auto before = Rows(server);

  struct Case {
    const char* label;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {"replyid names no entry", Post("a", "a@x", "999", "")},
      {"replyid not a number", Post("a", "a@x", "abc", "")},
      {"icq not a number",
       [] {
         auto f = Post("a", "a@x", "", "");
         f["icq"] = "12a";
         return f;
       }()},
  };
  for (const Case& c : cases) {
    HttpReply r = client.Post("/sortsave.asp", Form(c.fields));
    EXPECT_EQ(r.status, 400) << c.label;
    EXPECT_EQ(r.body.rfind(kClosePageOpening, 0), 0u) << c.label << ": " << r.body;
    EXPECT_EQ(r.body.find("</body></html>"), std::string::npos) << c.label;
    const auto after = Rows(server);
    ASSERT_EQ(after.size(), before.size()) << c.label;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].columns, before[i].columns) << c.label;
    }
  }
}

std::string Repeated(const std::string& character, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += character;
  return text;
}

TEST_P(SaveE2eTest, ALongNameWasStoredAndSentBackAsAHugeCookie) {
  ServerProcess server(folder(), BoardArgs());
  HttpClient client(server.port());
  ASSERT_EQ(client.Post("/sortsave.asp", Form(Post("n", "m@x", "", ""))).status, 200);
  HttpReply r = client.Post("/sortsave.asp", Form(Post(std::string(300000, 'n'), "m@x", "", "")));
  EXPECT_EQ(r.status, 400);
  EXPECT_NE(r.body.find("名字太長（最多 100 字）: the name is too long (at most 100 characters)"),
            std::string::npos)
      << r.body;
  EXPECT_EQ(r.headers.count("set-cookie"), 0u);
  EXPECT_EQ(Rows(server).size(), 1u);
}

// Name, e-mail and ICQ at their limits in characters of four bytes (CJK
// beyond the first plane, as some names are written) and of three: every
// byte of them is percent-encoded in the cookie, and it stays within 4 KB.
// An ICQ that is no number is refused after the cookie is set, so it is
// the longest cookie a save can send.
TEST_P(SaveE2eTest, TheCookieStaysWithin4KbWithEveryFieldAtItsLimit) {
  ServerProcess server(folder(), BoardArgs());
  HttpClient client(server.port());
  const struct {
    const char* label;
    std::string character;
    std::string icq;
    int status;
  } cases[] = {
      {"four-byte characters, icq a number", "𠀀", "00000000000000000042", 200},
      {"four-byte characters, icq no number", "𠀀", Repeated("𠀀", 20), 400},
      {"three-byte characters, icq no number", "留", Repeated("留", 20), 400},
  };
  for (const auto& c : cases) {
    auto fields = Post(Repeated(c.character, 100), Repeated(c.character, 200), "", "");
    fields["icq"] = c.icq;
    HttpReply r = client.Post("/sortsave.asp", Form(fields));
    EXPECT_EQ(r.status, c.status) << c.label;
    const std::string cookie = r.Header("set-cookie");
    EXPECT_EQ(cookie.rfind("talven=Name=", 0), 0u) << c.label;
    EXPECT_LE(cookie.size(), 4096u) << c.label;
    // The entry form reads every key back whole.
    HttpReply form =
        client.Get("/sortinput.asp", {"Cookie: " + cookie.substr(0, cookie.find(';'))});
    EXPECT_NE(form.body.find("value=\"" + Repeated(c.character, 100) + "\""), std::string::npos)
        << c.label;
    EXPECT_NE(form.body.find("value=\"" + c.icq + "\""), std::string::npos) << c.label;
  }
}

int CountLines(const std::string& log, const std::string& needle_a, const std::string& needle_b) {
  int count = 0;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = std::min(log.find('\n', start), log.size());
    const std::string line = log.substr(start, end - start);
    if (line.find(needle_a) != std::string::npos && line.find(needle_b) != std::string::npos) {
      ++count;
    }
    start = end + 1;
  }
  return count;
}

// A server whose files may not grow past 512 KB (`prlimit --fsize`, the
// signal left as the system has it), as on a disk with no room left: the
// server lives on, and once the database's log reaches that, every save is refused with
// 503 and Retry-After, the board can still be read, the log says so once,
// and saves go through again once there is room.
// (The embedded engine's: a database server's disk is the server's.)
TEST(SaveE2eTest, AFullDiskAsksPostersToTryAgainLater) {
  TempFolder folder;
  Command command = TestServeCommand(folder.path());
  command.file_size_limit = 512 * 1024;
  ServerProcess server(folder.path(), command);
  HttpClient client(server.port());
  auto fields = Post("小明", "m@x.tw", "", "");
  fields["message"] = std::string(30000, 'x');

  int saved = 0;
  HttpReply full;
  for (int i = 0; i < 100 && full.status == 0; ++i) {
    fields["message"] = std::to_string(i) + std::string(30000 - 10, 'x');
    HttpReply r = client.Post("/sortsave.asp", Form(fields));
    if (r.status == 200) {
      ++saved;
    } else {
      full = r;
    }
  }
  ASSERT_EQ(full.status, 503) << full.body << server.ErrorLog();
  EXPECT_GT(saved, 0);
  EXPECT_EQ(full.Header("retry-after"), "60");
  EXPECT_NE(full.body.find("<h1>503 暫時無法服務 Service Unavailable</h1>"), std::string::npos)
      << full.body;
  EXPECT_NE(full.body.find("留言版的磁碟已滿"), std::string::npos) << full.body;
  EXPECT_EQ(full.body.find("window.close()"), std::string::npos) << "the pop-up stays open";
  // (Posted again at the size that did not fit: a save writes only its
  // entry and the poster's count, so a short one may still find room.)
  for (int i = 0; i < 3; ++i) {
    fields["message"] = "again " + std::to_string(i) + std::string(30000 - 10, 'x');
    EXPECT_EQ(client.Post("/sortsave.asp", Form(fields)).status, 503);
  }
  EXPECT_EQ(client.Get("/sort.asp").status, 200);
  const std::string log = server.ErrorLog();
  EXPECT_EQ(CountLines(log, "\"POST /sortsave.asp HTTP/1.1\" 503 ", ""), 4) << log;
  EXPECT_EQ(CountLines(log, "[error] POST /sortsave.asp", "full"), 1) << log;

  server.LiftFileSizeLimit();
  fields["message"] = "once there is room";
  EXPECT_EQ(client.Post("/sortsave.asp", Form(fields)).status, 200);
  EXPECT_EQ(ReadBoard(server.data_dir()).size(), static_cast<std::size_t>(saved + 1));
}

TEST_P(SaveE2eTest, ConcurrentPostersKeepKeysAndCountsExact) {
  ServerProcess server(folder(), BoardArgs());
  constexpr int kClients = 8;
  constexpr int kPostsEach = 50;
  {
    HttpClient seed(server.port());
    for (int i = 0; i < 4; ++i) {
      auto fields = Post("seed", "s@x", "", "this");
      fields["message"] = "seed " + std::to_string(i);
      ASSERT_EQ(seed.Post("/sortsave.asp", Form(fields)).status, 302);
    }
  }
  std::vector<std::thread> clients;
  std::atomic<int> failures{0};
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      HttpClient client(server.port());
      std::mt19937 random(c);
      // Two clients share each poster, so their counts race.
      const std::string name = "poster" + std::to_string(c % 4);
      int known = 4;  // IDs 1..known exist
      for (int i = 0; i < kPostsEach; ++i) {
        const bool new_thread = random() % 4 == 0;
        const std::string replyid =
            new_thread ? "" : std::to_string(1 + random() % static_cast<unsigned>(known));
        auto fields = Post(name, name + "@x", replyid, "");
        fields["message"] = std::to_string(c) + "/" + std::to_string(i);  // no two alike
        HttpReply r = client.Post("/sortsave.asp", Form(fields));
        if (r.status != 200 || r.body != kClosePage) ++failures;
        known += 1;  // at least this many rows exist now
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);

  const auto rows = Rows(server);
  ASSERT_EQ(rows.size(), 4u + kClients * kPostsEach);
  std::set<std::string> keys;
  std::map<std::string, int> rows_of_poster;
  std::map<std::string, std::set<std::string>> exper_of_poster;
  std::map<std::string, int> direct_replies;  // by parent ORDER1
  for (const auto& row : rows) {
    EXPECT_TRUE(keys.insert(row["ORDER1"]).second) << "duplicate ORDER1 " << row["ORDER1"];
    const std::string poster = row["NAME"] + "|" + row["MAIL"];
    ++rows_of_poster[poster];
    exper_of_poster[poster].insert(row["EXPER"]);
    const auto dash = row["ORDER1"].rfind('-');
    if (dash != std::string::npos) ++direct_replies[row["ORDER1"].substr(0, dash)];
  }
  for (const auto& [poster, count] : rows_of_poster) {
    ASSERT_EQ(exper_of_poster[poster].size(), 1u) << poster;
    EXPECT_EQ(*exper_of_poster[poster].begin(), std::to_string(count)) << poster;
  }
  for (const auto& row : rows) {
    EXPECT_EQ(row["ORDER3"], std::to_string(direct_replies[row["ORDER1"]])) << row["ORDER1"];
  }
}

// Two servers on one board: a page one of them has kept shows a post made
// through the other on its next view.
TEST_P(SaveE2eTest, TwoServersOnOneBoardSeeEachOthersPostsAtOnce) {
  ServerProcess first(folder(), BoardArgs());
  ServerProcess second(folder(), BoardArgs());
  HttpClient to_first(first.port());
  HttpClient to_second(second.port());
  const auto count_line = [](int entries) { return "共有" + std::to_string(entries) + "筆留言"; };
  for (int round = 1; round <= 6; ++round) {
    HttpClient& poster = round % 2 == 1 ? to_second : to_first;
    HttpClient& viewer = round % 2 == 1 ? to_first : to_second;
    // The viewer keeps the page as it stands, then the other server saves.
    EXPECT_NE(viewer.Get("/sort.asp").body.find(count_line(round - 1)), std::string::npos);
    const std::string replyid = round > 2 ? "1" : "";
    const int status =
        poster
            .Post("/sortsave.asp", Form(Post("poster" + std::to_string(round), "p@x", replyid,
                                             replyid.empty() ? "this" : "")))
            .status;
    EXPECT_EQ(status, replyid.empty() ? 302 : 200);
    const std::string page = viewer.Get("/sort.asp").body;
    EXPECT_NE(page.find(count_line(round)), std::string::npos) << "round " << round;
    EXPECT_NE(page.find("poster" + std::to_string(round)), std::string::npos) << "round " << round;
  }
}

// Another tool holding the board's write lock (an import, an operator's own
// transaction): a save waits its engine's bound (SQLite's busy timeout, the
// server's statement timeout), then is asked to try again with 503 and
// Retry-After, and stores nothing; once the lock is let go it goes through.
TEST_P(SaveE2eTest, ASaveThatFindsTheBoardLockedIsAskedToTryAgain) {
  std::vector<std::string> args = BoardArgs();
  args.insert(args.end(), {"--statement-timeout", "1000"});
  ServerProcess server(folder(), args);
  HttpClient client(server.port());
  const std::string connect_string =
      GetParam() == db::Dialect::kSqlite
          ? "Provider=SQLite; Data Source=" + (server.data_dir() / "book.db").string()
          : board_.connect_string();
  ASSERT_EQ(client.Get("/sort.asp").status, 200);  // the board's tables are made
  db::Connection other_tool;
  other_tool.Open(connect_string);
  other_tool.BeginTrans();
  const HttpReply refused = client.Post("/sortsave.asp", Form(Post("小明", "m@x.tw", "", "")));
  other_tool.RollbackTrans();
  EXPECT_EQ(refused.status, 503) << refused.body << server.ErrorLog();
  EXPECT_EQ(refused.Header("retry-after"), "60");
  EXPECT_NE(refused.body.find("留言版的資料庫暫時無法使用"), std::string::npos) << refused.body;
  EXPECT_EQ(Rows(server).size(), 0u);
  EXPECT_EQ(client.Post("/sortsave.asp", Form(Post("小明", "m@x.tw", "", ""))).status, 200);
  EXPECT_EQ(Rows(server).size(), 1u);
}

// Other processes may write the board meanwhile: here `vorel import
// --append` (the embedded engine's) takes turns with the server's own saves,
// and each is on the server's next view of the page it keeps.
TEST(SaveE2eTest, AnotherProcessWritingTheBoardIsSeenOnTheNextView) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient viewer(server.port());
  const auto count_line = [](int entries) { return "共有" + std::to_string(entries) + "筆留言"; };
  for (int round = 1; round <= 6; ++round) {
    // The server keeps the page as it stands, then a save or an import.
    EXPECT_NE(viewer.Get("/sort.asp").body.find(count_line(round - 1)), std::string::npos);
    const std::string poster = "poster" + std::to_string(round);
    if (round % 2 == 1) {
      folder.Put("entry.jsonl", R"({"ID":)" + std::to_string(1000 + round) + R"(,"NAME":")" +
                                    poster + R"(","MAIL":"p@x","TOPIC":"t","MESSAGE":"m",)" +
                                    R"("ORDER1":")" + std::to_string(900000 + round) +
                                    R"(","ORDER2":0,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05",)"
                                    R"("LINE":"ASP","EXPER":1,"PRO":"SQL","ICQ":null})");
      const CommandResult imported =
          RunVorel(folder.path(),
                   {"import", "--append", "entry.jsonl", "--data", server.data_dir().string()});
      EXPECT_EQ(imported.exit_code, 0) << imported.err;
    } else {
      const int status = viewer.Post("/sortsave.asp", Form(Post(poster, "p@x", "", "this"))).status;
      EXPECT_EQ(status, 302);
    }
    const std::string page = viewer.Get("/sort.asp").body;
    EXPECT_NE(page.find(count_line(round)), std::string::npos) << "round " << round;
    EXPECT_NE(page.find(poster), std::string::npos) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveE2eTest, ::testing::ValuesIn(kEngines), EngineName);

// The same saves through a server on each engine give the same answers and,
// once the insert times are made equal by another tool, the same bytes on
// every board page.
TEST(SaveEnginesE2eTest, TheSameSavesGiveTheSamePagesOnBothEngines) {
  FreshDatabase embedded(db::Dialect::kSqlite);
  FreshDatabase server_board(db::Dialect::kPostgres);
  ServerProcess on_file(embedded.folder().path());
  ServerProcess on_server(server_board.folder().path(),
                          {"--connect-string", server_board.connect_string()});
  HttpClient to_file(on_file.port());
  HttpClient to_server(on_server.port());

  std::mt19937 random(7);
  const std::vector<std::string> names = {"小明", "ann", "Ann", "O'Hara <b>", "bob"};
  for (int i = 0; i < 75; ++i) {
    const std::string& name = names[random() % names.size()];
    const std::string replyid = i < 3 || random() % 3 == 0 ? "" : std::to_string(1 + random() % i);
    auto fields = Post(name, name + "@x", replyid, replyid.empty() ? "this" : "");
    fields["message"] = "第" + std::to_string(i) + "則\r\n<i>&amp;</i> 'q'";
    fields["icq"] = i % 4 == 0 ? "" : std::to_string(1000 + i);
    const HttpReply a = to_file.Post("/sortsave.asp", Form(fields));
    const HttpReply b = to_server.Post("/sortsave.asp", Form(fields));
    ASSERT_EQ(b.status, a.status) << "save " << i;
    ASSERT_EQ(b.body, a.body) << "save " << i;
    ASSERT_EQ(b.Header("location"), a.Header("location")) << "save " << i;
  }

  const std::regex insert_time(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  for (const std::vector<StoredRow>& rows :
       {ReadBoard(on_file.data_dir()), ReadBoard(server_board.connect_string())}) {
    ASSERT_EQ(rows.size(), 75u);
    for (const StoredRow& row : rows) {
      EXPECT_TRUE(std::regex_match(row["ADDDATE"], insert_time)) << row["ADDDATE"];
    }
  }
  const std::string same_time = "UPDATE sort SET ADDDATE = '2004-01-02 03:04:05'";
  ASSERT_TRUE(RunInOtherProcess(db::Dialect::kSqlite, (on_file.data_dir() / "book.db").string(),
                                {same_time}));
  ASSERT_TRUE(RunInOtherProcess(db::Dialect::kPostgres, server_board.target(), {same_time}));

  for (const std::string page : {"/sort.asp", "/sort.asp?nextrecord=30", "/sort.asp?nextrecord=60",
                                 "/sort.asp?nextrecord=90", "/sort.asp?nextrecord=45"}) {
    const HttpReply a = to_file.Get(page);
    const HttpReply b = to_server.Get(page);
    EXPECT_EQ(a.status, 200) << page;
    EXPECT_NE(a.body.find("2004-01-02 03:04:05"), std::string::npos) << page;
    EXPECT_EQ(b.status, a.status) << page;
    EXPECT_EQ(b.body, a.body) << page;
  }
}

}  // namespace
}  // namespace vorel::testing
