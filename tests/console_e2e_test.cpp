// The moderators' console against running `vorel serve` processes on each
// engine, by plain HTTP: its pages only on its own listener, the refusals
// of forged and wrong requests (nothing changed after any), the limit of
// wrong passwords, ended sessions, the password kept only as its Argon2id
// hash, and the moderation log holding each action once, also when two
// nodes act at once; and the console behind nginx with TLS, configured as
// docs/operating.md shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "base/testing/temp_folder.h"
#include "db/connection.h"
#include "db/recordset.h"
#include "db/testing/test_databases.h"
#include "tests/close_page.h"
#include "tests/http_client.h"
#include "tests/nginx_process.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Must keep at least ten characters, the least that `vorel moderator add` accepts.
const std::string kPassword = "tea-and-biscuits-42";
// Stands on the public page once an entry is hidden; the tests search for these exact UTF-8 bytes.
const std::string kHidden = "（此留言已由版主隱藏）";

// The message is made from the topic, so entries with different topics differ in their text too.
std::string Entry(const std::string& name, const std::string& topic) {
  return Form(EntryFields(name, topic, "message of " + topic));
}

// One moderator's browser: its own connection, cookie and form token.
class Moderator {
 public:
  // The origin names the console's port, not the board's, because LogIn() and Act() send it as the
  // Origin of the console's own pages.
  explicit Moderator(unsigned short port)
      : port_(port), origin_("http://127.0.0.1:" + std::to_string(port)), client_(port) {}

  // The login's status (302 when it took).
  int LogIn(const std::string& name, const std::string& password) {
    // Sent without Headers(), so the cookie of an earlier login is not added to a new one.
    const HttpReply reply = client_.Post("/login", Form({{"name", name}, {"password", password}}),
                                         {"Origin: " + origin_});
    const std::string set_cookie = reply.Header("set-cookie");
    // A refused login leaves the cookie and token of an earlier one in place.
    if (reply.status == 302 && !set_cookie.empty()) {
      // Only the name=value part goes back to the server; attributes such as HttpOnly follow the
      // first semicolon. Without a semicolon find() gives npos and the whole header is kept.
      cookie_ = set_cookie.substr(0, set_cookie.find(';'));
      // The form token is read from a page that needs a session, so cookie_ has to be set before
      // this request.
      const HttpReply posts = Get("/posts");
      std::smatch match;
      // Without a match token_ stays as it was, empty on a first login, and LogIn() still returns
      // 302. Tests that depend on the token check it themselves.
      if (std::regex_search(posts.body, match,
                            std::regex("name=\"token\" value=\"([0-9a-f]+)\""))) {
        token_ = match[1];
      }
    }
    return reply.status;
  }

  HttpReply Get(const std::string& target) { return client_.Get(target, Headers()); }

  // A POST as the console's own forms send it, with these fields.
  HttpReply Act(const std::string& target, std::map<std::string, std::string> fields) {
    // emplace() doesn't replace an existing field, so a caller that passes its own "token" keeps
    // it.
    fields.emplace("token", token_);
    return client_.Post(target, Form(fields), Headers({"Origin: " + origin_}));
  }

  // Adds the session's cookie and nothing else, so a test can leave out or falsify the token and
  // the Origin while still being logged in.
  HttpReply PostRaw(const std::string& target, const std::string& body,
                    const std::vector<std::string>& headers) {
    return client_.Post(target, body, Headers(headers));
  }

  const std::string& token() const { return token_; }
  const std::string& origin() const { return origin_; }
  unsigned short port() const { return port_; }

 private:
  // `more` is taken by value, so adding the cookie never changes the caller's list. Before the
  // first login no Cookie header is sent at all.
  std::vector<std::string> Headers(std::vector<std::string> more = {}) const {
    if (!cookie_.empty()) more.push_back("Cookie: " + cookie_);
    return more;
  }

  unsigned short port_;
  std::string origin_;
  HttpClient client_;
  std::string cookie_;
  std::string token_;
};

class ConsoleE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  // GoogleTest makes a new fixture for each test, so no test sees the entries, moderators or log
  // of another.
  const FreshDatabase board_{GetParam()};

  // The option goes at the end, after the subcommand and its own arguments, so the same helper
  // serves commands and servers.
  std::vector<std::string> On(std::vector<std::string> args) const {
    args.insert(args.end(), {"--connect-string", board_.connect_string()});
    return args;
  }
  // Port 0 lets the system pick a free port, so servers can run side by side; tests ask
  // console_port() for the one in use.
  std::vector<std::string> Served(std::vector<std::string> args = {}) const {
    args.insert(args.end(), {"--admin-address", "127.0.0.1:0"});
    return On(args);
  }

  // `vorel moderator add NAME` with the password in a file.
  void AddModerator(const fs::path& folder, const std::string& name,
                    const std::string& password = kPassword) {
    const fs::path file = folder / ("password-" + name);
    // The stream is a temporary, closed at the end of this statement, so the password is on file
    // before the command reads it.
    std::ofstream(file) << password << "\n";
    const CommandResult added =
        RunVorel(folder, On({"moderator", "add", name, "--password-file", file.string()}));
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its first
    // login.
    ASSERT_EQ(added.exit_code, 0) << added.err;
  }

  // One statement on the board's database, as another tool would run it.
  std::vector<std::string> Select(const std::string& statement) const {
    // Each call opens its own connection, apart from the servers' connections, so it sees only
    // what they have committed.
    db::Connection connection;
    connection.Open(board_.connect_string());
    db::Recordset rs;
    rs.Open(statement, connection, db::CursorType::kKeyset, db::LockType::kReadOnly);
    std::vector<std::string> rows;
    // Only the first column is returned. A statement that needs several joins them into one, as
    // LoggedActions() does.
    for (; !rs.Eof(); rs.MoveNext()) rows.push_back(rs.Fields(0).value().ToText());
    return rows;
  }
  void Run(const std::string& statement) const {
    db::Connection connection;
    connection.Open(board_.connect_string());
    db::Recordset rs;
    // Opening the recordset is what runs the statement; there are no rows to read afterwards.
    rs.Open(statement, connection, db::CursorType::kStatic, db::LockType::kOptimistic);
  }

  // Gives lines such as "kim hide entry 7", oldest first, so back() is the latest action.
  std::vector<std::string> LoggedActions() const {
    return Select(
        "SELECT WHO || ' ' || ACTION || ' ' || TARGET FROM sort_moderation_log ORDER BY ID");
  }
};

TEST_P(ConsoleE2eTest, ConsolePagesAreServedOnTheConsolesListenerOnly) {
  TempFolder folder;
  ServerProcess server(folder.path(), Served());
  ASSERT_NE(server.console_port(), 0);
  HttpClient board(server.port());
  HttpClient console(server.console_port());
  // Even /logout, which the console itself answers with 405 to a GET, must look unknown on the
  // public port.
  for (const char* page : {"/login", "/posts", "/bans", "/log", "/console.css", "/logout"}) {
    EXPECT_EQ(board.Get(page).status, 404) << page;
  }
  for (const char* page : {"/sort.asp", "/sortinput.asp", "/b_1.gif", "/health"}) {
    EXPECT_EQ(console.Get(page).status, 404) << page;
  }
  const HttpReply login = console.Get("/login");
  EXPECT_EQ(login.status, 200);
  EXPECT_EQ(login.Header("content-security-policy"), "default-src 'self'");
  EXPECT_EQ(login.Header("x-frame-options"), "DENY");
  EXPECT_EQ(login.Header("referrer-policy"), "same-origin");
  EXPECT_EQ(login.Header("cache-control"), "no-store");
  // The policy "default-src 'self'" makes browsers ignore inline scripts and styles, so a page
  // containing them would not work as written.
  EXPECT_EQ(login.body.find("<script"), std::string::npos);
  EXPECT_EQ(login.body.find("style="), std::string::npos);
  // Without a session every page leads to the login.
  for (const char* page : {"/", "/posts", "/bans", "/log", "/check", "/status"}) {
    const HttpReply reply = console.Get(page);
    EXPECT_EQ(reply.status, 302) << page;
    EXPECT_EQ(reply.Header("location"), "/login") << page;
  }
}

// Beside the metrics' listener the console keeps its own: the port named
// for it serves the console, not /metrics.
TEST_P(ConsoleE2eTest, ConsoleBesideTheMetricsIsOnItsOwnPort) {
  TempFolder folder;
  // Both listeners ask for port 0, so each gets a port of its own.
  ServerProcess server(folder.path(), Served({"--metrics-address", "127.0.0.1:0"}));
  HttpClient console(server.console_port());
  EXPECT_EQ(console.Get("/login").status, 200);
  EXPECT_EQ(console.Get("/metrics").status, 404);
}

// The status panel counts this server's saves over the last hour by what
// became of each: a stored one and a refused one each show under their kind.
TEST_P(ConsoleE2eTest, StatusPanelShowsTheLastHoursSavesByKind) {
  TempFolder folder;
  ServerProcess server(folder.path(), Served());
  AddModerator(folder.path(), "kim");
  HttpClient board(server.port());
  ASSERT_EQ(board.Post("/sortsave.asp", Entry("ann", "first")).status, 200);
  // The foreign Origin has the save refused with 403, which is the one "cross_site" in the table
  // below.
  ASSERT_EQ(
      board.Post("/sortsave.asp", Entry("bob", "second"), {"Origin: http://elsewhere.example"})
          .status,
      403);
  Moderator kim(server.console_port());
  ASSERT_EQ(kim.LogIn("kim", kPassword), 302);
  const HttpReply status = kim.Get("/status");
  ASSERT_EQ(status.status, 200);
  // Builds the whole table row, so that a count of 1 can't be found inside 10 or 11, or beside
  // another kind.
  const auto row = [](const std::string& kind, int count) {
    return "<tr><th>最近一小時 <span class=\"en\" lang=\"en\">Last hour</span>: " + kind +
           "</th><td>" + std::to_string(count) + "</td></tr>";
  };
  // The last two kinds never happened in this test; they must still be listed, with 0.
  const struct {
    const char* kind;
    int count;
  } cases[] = {{"stored", 1}, {"cross_site", 1}, {"banned", 0}, {"rate_limited", 0}};
  for (const auto& c : cases) {
    EXPECT_NE(status.body.find(row(c.kind, c.count)), std::string::npos) << c.kind << "\n"
                                                                          << status.body;
  }
}

TEST_P(ConsoleE2eTest, ForgedAndWrongActionsAreRefusedAndChangeNothing) {
  TempFolder folder;
  ServerProcess server(folder.path(), Served());
  ASSERT_EQ(HttpClient(server.port()).Post("/sortsave.asp", Entry("ann", "first")).status, 200);
  // at() throws if the save stored nothing, which ends the test here instead of sending an empty
  // id later.
  const std::string id = Select("SELECT ID FROM sort").at(0);
  AddModerator(folder.path(), "kim");
  AddModerator(folder.path(), "lee");
  Moderator kim(server.console_port());
  Moderator lee(server.console_port());
  ASSERT_EQ(kim.LogIn("kim", kPassword), 302);
  ASSERT_EQ(lee.LogIn("lee", kPassword), 302);
  ASSERT_FALSE(kim.token().empty());
  // Were the two tokens equal, the case with the other session's token would prove nothing.
  ASSERT_NE(kim.token(), lee.token());
  // The id and reason need no form encoding, so the body can be put together as plain text.
  const std::string form = "id=" + id + "&reason=spam";
  const std::string origin = "Origin: " + kim.origin();
  struct Case {
    const char* label;
    std::string body;
    std::vector<std::string> headers;
    int status;
  };
  const Case cases[] = {
      {"no form token", form, {origin}, 403},
      {"another session's token", form + "&token=" + lee.token(), {origin}, 403},
      {"a foreign Origin", form + "&token=" + kim.token(), {"Origin: http://evil.example"}, 403},
      {"neither Origin nor Referer", form + "&token=" + kim.token(), {}, 403},
      {"a foreign Referer", form + "&token=" + kim.token(), {"Referer: http://evil.example/"}, 403},
  };
  // Each request carries kim's valid cookie, so the 403 comes from the token or the origin and not
  // from a missing login.
  for (const Case& c : cases) {
    EXPECT_EQ(kim.PostRaw("/hide", c.body, c.headers).status, c.status) << c.label;
  }
  // The token here is the right one: a GET is refused for its method, so following a link can't
  // change anything.
  for (const char* action : {"/hide", "/unhide", "/purge", "/ban-add", "/ban-remove", "/logout"}) {
    const HttpReply reply = kim.Get(std::string(action) + "?id=" + id + "&token=" + kim.token());
    EXPECT_EQ(reply.status, 405) << action;
    EXPECT_EQ(reply.Header("allow"), "POST") << action;
  }
  EXPECT_TRUE(Select("SELECT ID FROM sort_hidden").empty());
  EXPECT_TRUE(Select("SELECT ID FROM sort_ban").empty());
  EXPECT_EQ(LoggedActions().size(), 2u);  // the two accounts added
  // The same action with its token and Origin takes.
  EXPECT_EQ(kim.Act("/hide", {{"id", id}, {"reason", "spam"}}).status, 302);
  // Shows that the refusals above were not due to a bad id or form, as the same id and reason now
  // succeed.
  EXPECT_EQ(Select("SELECT ID FROM sort_hidden"), std::vector<std::string>{id});
  EXPECT_NE(HttpClient(server.port()).Get("/sort.asp").body.find(kHidden), std::string::npos);
  EXPECT_EQ(LoggedActions().back(), "kim hide entry " + id);
}

TEST_P(ConsoleE2eTest, TheSixthWrongPasswordWithinAMinuteIsRefusedUntried) {
  TempFolder folder;
  ServerProcess server(folder.path(), Served());
  AddModerator(folder.path(), "kim");
  Moderator browser(server.console_port());
  // These five are tried and found wrong, hence 403. From the sixth on the answer is 429, without
  // the password being looked at.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(browser.LogIn("kim", "wrong password " + std::to_string(i)), 403) << i;
  // A new browser without a cookie, so the count can't be tied to the connection. Name and address
  // are the same as before, so the test doesn't show which of them is counted.
  Moderator sixth(server.console_port());
  EXPECT_EQ(sixth.LogIn("kim", "wrong password 6"), 429);
  // Not even the right one is tried meanwhile.
  Moderator right(server.console_port());
  // The correct password would give 302 if it were tried, so 429 shows that it was not.
  EXPECT_EQ(right.LogIn("kim", kPassword), 429);
}

TEST_P(ConsoleE2eTest, AnExpiredOrRemovedSessionLeadsBackToTheLogin) {
  TempFolder folder;
  ServerProcess server(folder.path(), Served());
  AddModerator(folder.path(), "kim");
  AddModerator(folder.path(), "lee");
  Moderator kim(server.console_port());
  Moderator lee(server.console_port());
  ASSERT_EQ(kim.LogIn("kim", kPassword), 302);
  ASSERT_EQ(lee.LogIn("lee", kPassword), 302);
  EXPECT_EQ(kim.Get("/posts").status, 200);
  // Idle beyond the limit (12 hours).
  Run("UPDATE sort_moderator_session SET LAST_SEEN = LAST_SEEN - 13 * 3600 "
      "WHERE MODERATOR = (SELECT ID FROM sort_moderator WHERE NAME = 'kim')");
  // Only kim's LAST_SEEN was moved back, by 13 hours against a limit of 12; lee's session is
  // untouched and serves the next step.
  EXPECT_EQ(kim.Get("/posts").Header("location"), "/login");
  // Removed.
  ASSERT_EQ(lee.Get("/posts").status, 200);
  // lee's page was served just before, so it is the removal that ends the session.
  ASSERT_EQ(RunVorel(folder.path(), On({"moderator", "remove", "lee"})).exit_code, 0);
  // Sent with the token lee got at login. The answer is a redirect to the login, not an error, and
  // the empty ban list below shows the action was not carried out.
  const HttpReply after = lee.Act("/ban-add", {{"kind", "word"}, {"value", "casino"}});
  EXPECT_EQ(after.status, 302);
  EXPECT_EQ(after.Header("location"), "/login");
  EXPECT_TRUE(Select("SELECT ID FROM sort_ban").empty());
  // Begun beyond the absolute limit (7 days), however used since.
  ASSERT_EQ(kim.LogIn("kim", kPassword), 302);
  // kim has just logged in, so the idle limit can't be what ends the session: only STARTED moves,
  // by 8 days against a limit of 7.
  Run("UPDATE sort_moderator_session SET STARTED = STARTED - 8 * 86400");
  EXPECT_EQ(kim.Get("/bans").Header("location"), "/login");
  // Logged out.
  ASSERT_EQ(kim.LogIn("kim", kPassword), 302);
  EXPECT_EQ(kim.Act("/logout", {}).status, 200);
  // Moderator keeps its cookie after logging out, so this request sends the old one and the server
  // itself must have ended the session.
  EXPECT_EQ(kim.Get("/log").Header("location"), "/login");
}

TEST_P(ConsoleE2eTest, ThePasswordIsKeptAsAnArgon2idHashAndNeverLogged) {
  TempFolder folder;
  const fs::path access_log = folder.path() / "access.log";
  ServerProcess server(folder.path(), Served({"--access-log", access_log.string()}));
  AddModerator(folder.path(), "kim");
  const std::vector<std::string> hashes = Select("SELECT PASSWORD_HASH FROM sort_moderator");
  ASSERT_EQ(hashes.size(), 1u);
  // rfind() from position 0 can match only at the start, so this asks whether the hash begins with
  // the prefix.
  EXPECT_EQ(hashes[0].rfind("$argon2id$", 0), 0u) << hashes[0];
  EXPECT_EQ(hashes[0].find(kPassword), std::string::npos);
  Moderator browser(server.console_port());
  // The wrong password contains the right one, so the search for kPassword further down would also
  // find this attempt in a log.
  EXPECT_EQ(browser.LogIn("kim", kPassword + "x"), 403);
  EXPECT_EQ(browser.LogIn("kim", kPassword), 302);
  const CommandResult listed = RunVorel(folder.path(), On({"moderator", "list", "--json"}));
  EXPECT_EQ(listed.out.find("argon2"), std::string::npos);
  // parse() takes the whole output as one JSON value, which fits because kim is the only
  // moderator.
  EXPECT_EQ(nlohmann::json::parse(listed.out)["name"], "kim");
  // The server is stopped before its logs are read, so it can't still be writing to them.
  server.Stop();
  std::ifstream in(access_log);
  const std::string access((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The logins must be in the log; otherwise not finding the password there would mean nothing.
  EXPECT_NE(access.find("POST /login"), std::string::npos);
  for (const std::string& log : {access, server.ErrorLog(), listed.out, listed.err}) {
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
  }
  // Too short a password is refused, and nothing is added.
  std::ofstream(folder.path() / "short") << "123456789\n";
  // The file holds nine characters and a newline. The refusal shows that the newline is not
  // counted as the tenth.
  const CommandResult short_one = RunVorel(
      folder.path(),
      On({"moderator", "add", "lee", "--password-file", (folder.path() / "short").string()}));
  EXPECT_EQ(short_one.exit_code, 1);
  EXPECT_EQ(short_one.err, "vorel moderator: a password has at least 10 characters\n");
  EXPECT_EQ(Select("SELECT NAME FROM sort_moderator"), std::vector<std::string>{"kim"});
}

TEST_P(ConsoleE2eTest, EachActionIsLoggedOnceAlsoWhenTwoNodesActAtOnce) {
  TempFolder folder_a;
  TempFolder folder_b;
  // Both nodes have their own folder but the same connection string from On(), so they share one
  // board.
  ServerProcess a(folder_a.path(), Served());
  ServerProcess b(folder_b.path(), Served());
  constexpr int kEntries = 12;
  HttpClient poster(a.port());
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(poster.Post("/sortsave.asp", Entry("ann", "topic " + std::to_string(i))).status, 200);
  }
  AddModerator(folder_a.path(), "kim");
  AddModerator(folder_a.path(), "lee");
  const std::vector<std::string> ids = Select("SELECT ID FROM sort ORDER BY ID");
  ASSERT_EQ(ids.size(), static_cast<std::size_t>(kEntries));
  std::vector<std::thread> threads;
  std::atomic<int> answered{0};
  for (int node = 0; node < 2; ++node) {
    // `node` is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference and outlives them, as they are joined below.
    threads.emplace_back([&, node] {
      Moderator moderator(node == 0 ? a.console_port() : b.console_port());
      // Returning early leaves `answered` short of kEntries, so a failed login shows up in the
      // check after the join.
      if (moderator.LogIn(node == 0 ? "kim" : "lee", kPassword) != 302) return;
      // Node 0 hides entries 0, 2, 4 up to 10 and node 1 hides 1, 3, 5 up to 11: six each, none of
      // them twice.
      for (int i = node; i < kEntries; i += 2) {
        if (moderator.Act("/hide", {{"id", ids[i]}, {"reason", "r"}}).status == 302) ++answered;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), kEntries);
  std::vector<std::string> hides;
  for (const std::string& action : LoggedActions()) {
    // The log also holds the two accounts being added, which are left out here.
    if (action.find(" hide ") != std::string::npos) hides.push_back(action);
  }
  // The nodes' actions interleave differently on each run, so both lists are sorted. An action
  // logged twice would still make `hides` longer than `want`.
  std::sort(hides.begin(), hides.end());
  std::vector<std::string> want;
  for (int i = 0; i < kEntries; ++i) {
    want.push_back(std::string(i % 2 == 0 ? "kim" : "lee") + " hide entry " + ids[i]);
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(hides, want);
  // The "12" is kEntries written out and has to change with it.
  EXPECT_EQ(Select("SELECT count(*) FROM sort_hidden"), std::vector<std::string>{"12"});
  // A command's action is logged as shell: and the system user.
  ASSERT_EQ(RunVorel(folder_a.path(), On({"unhide", ids[0], "--reason", "by hand"})).exit_code, 0);
  const CommandResult log =
      RunVorel(folder_a.path(), On({"moderation-log", "--last", "1", "--json"}));
  // With --last 1 the output is a single entry, so it parses as one JSON object.
  const nlohmann::json last = nlohmann::json::parse(log.out);
  // Only the beginning is compared, because the user's name after "shell:" depends on who runs the
  // tests.
  EXPECT_EQ(last["who"].get<std::string>().rfind("shell:", 0), 0u) << log.out;
  EXPECT_EQ(last["action"], "unhide");
  EXPECT_EQ(last["target"], "entry " + ids[0]);
  EXPECT_EQ(last["reason"], "by hand");
}

// The server block docs/operating.md gives for the console behind nginx
// with TLS (there on port 443 with the site's own certificate).
std::string ConsoleServerBlock(unsigned short port, unsigned short console_port) {
  // VOREL_TLS_DIR is a macro the build must define as the folder holding the test's certificate
  // and key.
  const std::string tls = fs::path(VOREL_TLS_DIR).string();
  // Host is passed on as $http_host because that keeps the port, which nginx's $host leaves out;
  // the Origin sent by the login script names the port as well. The empty Connection header, with
  // HTTP/1.1, allows connections to the console to stay open between requests.
  return "  server {\n"
         "    listen 127.0.0.1:" +
         std::to_string(port) +
         " ssl;\n"
         "    ssl_certificate " +
         tls +
         "/console_test.crt;\n"
         "    ssl_certificate_key " +
         tls +
         "/console_test.key;\n"
         "    location / {\n"
         "      proxy_pass http://127.0.0.1:" +
         std::to_string(console_port) +
         ";\n"
         "      proxy_http_version 1.1;\n"
         "      proxy_set_header Connection \"\";\n"
         "      proxy_set_header Host $http_host;\n"
         "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
         "      proxy_set_header X-Forwarded-Proto $scheme;\n"
         "    }\n"
         "  }\n";
}

// Logs in over HTTPS (the test's certificate as the one authority) and
// reads the entries' page: the login's status and Set-Cookie, then the
// page's status and whether it names the moderator.
constexpr const char* kHttpsLogin = R"py(
import http.client, ssl, sys, urllib.parse
port, authority, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
tls = ssl.create_default_context(cafile=authority)
connection = http.client.HTTPSConnection("127.0.0.1", port, context=tls)
form = urllib.parse.urlencode({"name": "kim", "password": password})
connection.request("POST", "/login", form, {
    "Content-Type": "application/x-www-form-urlencoded",
    "Origin": "https://127.0.0.1:%d" % port})
reply = connection.getresponse()
reply.read()
cookie = reply.getheader("Set-Cookie") or ""
print(reply.status)
print(cookie)
connection.request("GET", "/posts", headers={"Cookie": cookie.split(";")[0]})
reply = connection.getresponse()
page = reply.read().decode()
print(reply.status)
print("<span>kim</span>" in page)
)py";

TEST(ConsoleListenerTest, AnIpv6AddressTakesTheConsoleThere) {
  TempFolder folder;
  // The brackets keep the address's colons apart from the one before the port. HttpClient below
  // takes the address without them.
  ServerProcess server(folder.path(), {"--admin-address", "[::1]:0"});
  ASSERT_NE(server.console_port(), 0);
  EXPECT_EQ(HttpClient(server.console_port(), "::1").Get("/login").status, 200);
  EXPECT_EQ(HttpClient(server.port()).Get("/login").status, 404);
}

TEST(ConsoleBehindNginxTest, TheDocumentedTlsProxyServesTheConsoleWithASecureCookie) {
  TempFolder folder;
  TempFolder nginx_folder;
  ServerProcess server(folder.path(),
                       {"--admin-address", "127.0.0.1:0", "--trusted-proxy", "127.0.0.1"});
  const fs::path file = folder.path() / "password";
  std::ofstream(file) << kPassword << "\n";
  ASSERT_EQ(RunVorel(folder.path(), {"moderator", "add", "kim", "--password-file", file.string(),
                                     "--data", server.data_dir().string()})
                .exit_code,
            0);
  // The callback receives the port nginx is to listen on and reads console_port(), so the server
  // has to be running first.
  NginxProcess nginx(nginx_folder.path(), [&](unsigned short port) {
    return ConsoleServerBlock(port, server.console_port());
  });
  // With -c, Python puts the arguments after the script in sys.argv from index 1: port,
  // certificate, password.
  const Outcome https =
      RunToEnd(Command{"/usr/bin/python3",
                       {"-c", kHttpsLogin, std::to_string(nginx.port()),
                        (fs::path(VOREL_TLS_DIR) / "console_test.crt").string(), kPassword},
                       {},
                       {}});
  ASSERT_EQ(https.exit_code, 0) << https.err << nginx.ErrorLog();
  // The script prints exactly four lines. A missing cookie is printed as an empty line, so the
  // later lines keep their places.
  std::istringstream lines(https.out);
  std::string status, cookie, page_status, names;
  std::getline(lines, status);
  std::getline(lines, cookie);
  std::getline(lines, page_status);
  std::getline(lines, names);
  EXPECT_EQ(status, "302");
  // Searched as one piece, so the attributes must appear in this order and with this spacing.
  EXPECT_NE(cookie.find("; HttpOnly; SameSite=Strict; Secure"), std::string::npos) << cookie;
  EXPECT_EQ(page_status, "200");
  // "True" is how Python prints the result of looking for kim's name in the page.
  EXPECT_EQ(names, "True");
  // Straight to the console's own port, over plain HTTP, the cookie is no
  // Secure one (nothing says the request came over HTTPS).
  Moderator direct(server.console_port());
  // `direct` is there only for its origin(). LogIn() would return just the status, and this check
  // needs the whole Set-Cookie header.
  HttpClient client(server.console_port());
  const HttpReply plain = client.Post("/login", Form({{"name", "kim"}, {"password", kPassword}}),
                                      {"Origin: " + direct.origin()});
  EXPECT_EQ(plain.status, 302);
  // This client's address is also the trusted proxy's, so the cookie differs only because no
  // X-Forwarded-Proto was sent.
  EXPECT_EQ(plain.Header("set-cookie").find("Secure"), std::string::npos);
}

// Runs the ConsoleE2eTest cases once per engine. The IPv6 and nginx tests are plain TESTs and run
// once, on the server's own data folder.
INSTANTIATE_TEST_SUITE_P(Engines, ConsoleE2eTest, ::testing::ValuesIn(kEngines), EngineName);

}  // namespace
}  // namespace vorel::testing
