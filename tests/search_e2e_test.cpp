// The thread and search pages, /opensearch.xml and `vorel search` against
// running `vorel serve` processes: what each answers through the whole
// server (statuses, validators, types), that no query a visitor can type is
// answered with 500, the search turned off, the board page's bytes with
// and without its search form, and the command's lines beside `vorel posts`'.
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/temp_folder.h"
#include "db/testing/test_databases.h"
#include "pages/testing/expected_search_text.h"
#include "tests/http_client.h"
#include "tests/posted_entry.h"
#include "tests/server_process.h"
#include "tests/vorel_command.h"

namespace vorel::testing {
namespace {

namespace expected = pages::testing;

// The body of a post to /sortsave.asp; with `replyid` left empty the entry starts a thread of its
// own.
std::string Entry(const std::string& name, const std::string& topic, const std::string& message,
                  const std::string& replyid = "") {
  return Form(EntryFields(name, topic, message, replyid));
}

// Entries 1 and 2, each a thread, and 3 the reply to 1.
void PostBoard(HttpClient& client) {
  // The order matters: the tests count on a fresh board numbering these 1, 2 and 3, and the last
  // one names "1" as its parent. An ASSERT here ends only this helper, not the test that called
  // it.
  ASSERT_EQ(client.Post("/sortsave.asp", Entry("ann", "ASP連線", "請問 ADO 怎麼連線")).status, 200);
  ASSERT_EQ(client.Post("/sortsave.asp", Entry("bob", "other", "nothing here")).status, 200);
  // ＡＤＯ is in full-width letters, so a search for plain "ado" finds this entry only if width and
  // case are both ignored.
  ASSERT_EQ(client.Post("/sortsave.asp", Entry("cy", "Re", "用 ＡＤＯ 就好", "1")).status, 200);
}

TEST(SearchE2eTest, ThreadAndSearchPagesAnswerThroughTheServer) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  PostBoard(client);

  // Asking for the reply gives its whole thread: entry 1, its parent, is on the page too, while 2,
  // another thread, is not.
  const HttpReply thread = client.Get("/sortthread.asp?id=3");
  EXPECT_EQ(thread.status, 200);
  EXPECT_NE(thread.body.find(expected::ExpectedAnchor(1)), std::string::npos);
  EXPECT_NE(thread.body.find(expected::ExpectedAnchor(3)), std::string::npos);
  EXPECT_EQ(thread.body.find(expected::ExpectedAnchor(2)), std::string::npos);
  EXPECT_NE(thread.body.find(expected::kSearchHeadLinkText), std::string::npos);
  // An ASSERT, since the next request sends this validator back and means nothing without one.
  ASSERT_FALSE(thread.Header("etag").empty());
  EXPECT_EQ(client.Get("/sortthread.asp?id=3", {"If-None-Match: " + thread.Header("etag")}).status,
            304);
  const HttpReply missing = client.Get("/sortthread.asp?id=99");
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.body.find("留言版沒有這篇留言: There is no such entry on the board."),
            std::string::npos);

  // Entry 1 matches by "ADO" and entry 3 by "ＡＤＯ", hence 2 hits; the mark below must keep the
  // entry's own full-width letters, not the typed ones.
  const HttpReply found = client.Get("/sortsearch.asp?q=" + FormEncode("ado"));
  EXPECT_EQ(found.status, 200);
  EXPECT_NE(found.body.find(expected::ExpectedHitCount("找到2筆留言: 2 entries found.")),
            std::string::npos);
  EXPECT_NE(found.body.find("<mark>ＡＤＯ</mark>"), std::string::npos);
  EXPECT_NE(found.body.find("href=\"sortthread.asp?id=1#e1\""), std::string::npos);
  EXPECT_EQ(client.Get("/sortsearch.asp?q=ado", {"If-None-Match: " + found.Header("etag")}).status,
            304);

  const HttpReply description = client.Get("/opensearch.xml");
  EXPECT_EQ(description.status, 200);
  EXPECT_EQ(description.Header("content-type"),
            "application/opensearchdescription+xml; charset=utf-8");
  // The template is a whole address, so it has to carry the port this run's server listens on.
  EXPECT_NE(description.body.find("template=\"http://127.0.0.1:" + std::to_string(server.port()) +
                                  "/sortsearch.asp?q={searchTerms}\""),
            std::string::npos)
      << description.body;
  EXPECT_EQ(client.Post("/sortsearch.asp", "q=ado").status, 405);
  EXPECT_NE(client.Get("/feed.atom").body.find("href=\"/sortthread.asp?id=3#e3\""),
            std::string::npos);
}

// Whatever is typed, the answer is the page, a refusal in its style, or
// the host's refusal of a malformed address; never a failure.
TEST(SearchE2eTest, NoQueryAVisitorCanTypeFailsThePage) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  PostBoard(client);
  // 500 characters of three UTF-8 bytes each make 1500 bytes, and 4500 characters of address once
  // percent-encoded.
  std::string many_chinese;
  for (int i = 0; i < 500; ++i) many_chinese += "連";
  const struct {
    const char* label;
    // Sent as it stands: a case either encodes its text with FormEncode or spells out raw escapes
    // such as %FF, which FormEncode could not produce from ordinary text.
    std::string query;  // after "?"
    int status;
  } cases[] = {
      {"no query", "", 200},
      {"empty", "q=", 200},
      {"blanks", "q=+++", 200},
      {"punctuation only", "q=" + FormEncode("!!!...，。"), 200},
      {"an empty phrase", "q=%22%22", 200},
      {"a lone name:", "q=name%3A", 200},
      {"one Chinese character", "q=" + FormEncode("連"), 200},
      {"unbalanced quotes", "q=" + FormEncode("\"ADO 連線"), 400},
      {"too long", "q=" + std::string(201, 'a'), 400},
      {"too long in Chinese", "q=" + FormEncode(many_chinese), 400},
      {"too many words", "q=a+b+c+d+e+f+g+h+i+j+k", 400},
      {"a bad page", "q=ado&nextrecord=-30", 400},
      {"a page past the hits", "q=ado&nextrecord=90000", 200},
      {"bytes that are not UTF-8", "q=%FF%FE", 400},
      {"a malformed escape", "q=%E3%8", 400},
      {"a control character", "q=%01%7F", 200},
  };
  for (const auto& c : cases) {
    const HttpReply reply = client.Get("/sortsearch.asp?" + c.query);
    EXPECT_EQ(reply.status, c.status) << c.label;
    // Only refusals whose query has no percent sign are looked into, since a malformed escape may
    // be refused before the search page runs. That leaves three: the 201 letters, the eleven words
    // and the negative page.
    if (reply.status == 400 && c.query.find('%') == std::string::npos) {
      EXPECT_NE(reply.body.find("<input type=search name=q"), std::string::npos)
          << c.label << ": the refusal comes after the box";
    }
  }
  // Catches an error that was logged although the visitor got an expected status.
  EXPECT_EQ(server.ErrorLog().find("[error]"), std::string::npos) << server.ErrorLog();
}

TEST(SearchE2eTest, TurnedOffTheSearchIsNotFoundAndNoPageLinksToIt) {
  TempFolder folder;
  // The board's search box is asked for as well, to show that turning the search off outweighs it.
  ServerProcess server(folder.path(), {"--search", "off", "--board-search-box", "on"});
  HttpClient client(server.port());
  PostBoard(client);
  EXPECT_EQ(client.Get("/sortsearch.asp?q=ado").status, 404);
  EXPECT_EQ(client.Get("/opensearch.xml").status, 404);
  for (const char* page : {"/sortthread.asp?id=1", "/sort.asp", "/feed.atom"}) {
    const HttpReply reply = client.Get(page);
    EXPECT_EQ(reply.status, 200) << page;
    EXPECT_EQ(reply.body.find("sortsearch.asp"), std::string::npos) << page;
    EXPECT_EQ(reply.body.find("opensearch.xml"), std::string::npos) << page;
  }
}

// By default the board page's bytes are as they always were; with the
// search form the head gains its two lines and nothing else changes.
TEST(SearchE2eTest, TheBoardPageGainsTheSearchFormOnlyWhenAskedFor) {
  TempFolder folder;
  // Both servers run on one folder, so they show the same entries and their pages can differ only
  // by the option.
  ServerProcess plain(folder.path());
  ServerProcess with_box(folder.path(), {"--board-search-box", "on"});
  HttpClient client(plain.port());
  PostBoard(client);
  const std::string board = client.Get("/sort.asp").body;
  EXPECT_EQ(board.find("search"), std::string::npos);
  // The expected page is the plain one with two insertions, each after the first occurrence of its
  // landmark. The second position is looked up after the first insertion, so it already allows for
  // the shift.
  std::string want = board;
  const std::string title = "<title>ZENTAK 留言版</title>\r\n";
  want.insert(want.find(title) + title.size(), expected::kSearchHeadLinkText + "\r\n");
  const std::string banner_end = "</tr></table>\r\n";
  want.insert(want.find(banner_end) + banner_end.size(), expected::kBoardSearchBoxText + "\r\n");
  HttpClient boxed(with_box.port());
  const HttpReply reply = boxed.Get("/sort.asp");
  EXPECT_EQ(reply.body, want);
  // With equal validators, a copy kept from before the option was changed would pass as current.
  EXPECT_NE(reply.Header("etag"), client.Get("/sort.asp").Header("etag"));
}

// Each test gets a fresh database of the engine under test, which the server and the commands
// reach through the same connect string.
class SearchCommandE2eTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  const FreshDatabase board_{GetParam()};
  std::vector<std::string> On(std::vector<std::string> args) const {
    args.insert(args.end(), {"--connect-string", board_.connect_string()});
    return args;
  }
};

// getline drops the newline, and a final one adds no empty line, so the size is the number of
// lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_P(SearchCommandE2eTest, PrintsTheHitsAsPostsPrintsEntries) {
  TempFolder folder;
  {
    // The block ends the server's and client's lifetimes before the commands run, so these read
    // what was stored in the database.
    ServerProcess server(folder.path(), On({}));
    HttpClient client(server.port());
    PostBoard(client);
  }
  // Once as plain text and once with --json, the flag going to both commands so that their lines
  // can be compared.
  for (const std::vector<std::string>& json : {std::vector<std::string>{}, {"--json"}}) {
    std::vector<std::string> search_args = {"search", "ADO"}, posts_args = {"posts"};
    search_args.insert(search_args.end(), json.begin(), json.end());
    posts_args.insert(posts_args.end(), json.begin(), json.end());
    const CommandResult search = RunVorel(folder.path(), On(search_args));
    const CommandResult posts = RunVorel(folder.path(), On(posts_args));
    ASSERT_EQ(search.exit_code, 0) << search.err;
    // The ASSERT below guards the indexing: every[0] is entry 3 and every[2] entry 1, the two with
    // ADO, and every[1] is bob's, which the search must leave out.
    const std::vector<std::string> every = Lines(posts.out);  // 3, 2, 1
    ASSERT_EQ(every.size(), 3u) << posts.out;
    EXPECT_EQ(Lines(search.out), (std::vector<std::string>{every[0], every[2]}));
    // The count goes to the error stream, so the output holds nothing but entries, with --json
    // too.
    EXPECT_EQ(search.err, "2 entries found\n");
  }
  const CommandResult one = RunVorel(folder.path(), On({"search", "name:bob"}));
  EXPECT_EQ(one.err, "1 entry found\n");
  // The quotation mark is part of the query itself and stays open; the search page answers such a
  // query with 400, the command with exit code 1 and no output.
  const CommandResult bad = RunVorel(folder.path(), On({"search", "\"ADO"}));
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.err, "vorel search: a quotation mark in the search is not closed\n");
  EXPECT_EQ(bad.out, "");
}

// Only the command's tests are repeated for each engine; the page tests above are plain TESTs and
// run once.
INSTANTIATE_TEST_SUITE_P(Engines, SearchCommandE2eTest, ::testing::ValuesIn(kEngines), EngineName);

}  // namespace
}  // namespace vorel::testing
