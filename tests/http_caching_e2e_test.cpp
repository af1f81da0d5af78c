// A running `vorel serve` and what browsers, caches, feed readers and load
// balancers rely on: validators that change exactly when a page's bytes
// do (a save, another tool's write), 304 to a client that has them, the
// feed as a real feed reader reads it, the health check, the favicon.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/testing/other_process.h"
#include "base/testing/command_output.h"
#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Fetches a page, keeps the ETag it came with, and sends that back in If-None-Match after a change
// or after none, expecting 200 or 304. The fixture's Get and Save open a connection per call, so
// steps are linked through the server's stored entries and the tags a test holds. The feed test
// hands the body to an external Python reader through ReadFeed and picks values from its output
// with JsonField. Steps within a test build on each other: reordering the saves changes the counts
// and tags expected later.
constexpr std::string_view kFeedLink =
    "</feed.atom>; rel=\"alternate\"; type=\"application/atom+xml\"";

// Only name, topic and message vary between saves. Form percent-encodes the values, so tests can
// pass quotes, markup, line breaks and Chinese text as they stand.
std::string NewTopic(const std::string& name, const std::string& topic,
                     const std::string& message) {
  return Form({{"Name", name},
               {"E-Mail", "m@example.com"},
               {"icq", ""},
               {"pro", "ASP"},
               {"quest", "SQL"},
               {"topic", topic},
               {"message", message},
               {"replyid", ""},
               {"windows", "this"}});
}

class HttpCachingE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = std::make_unique<ServerProcess>(folder_.path()); }
  HttpReply Get(const std::string& target, const std::vector<std::string>& headers = {}) {
    return HttpClient(server_->port()).Get(target, headers);
  }
  // ASSERT_EQ returns from this helper only. A save that fails marks the test as failed, but the
  // test goes on with its next step, so read the first failure before the later ones.
  void Save(const std::string& name, const std::string& topic = "t",
            const std::string& message = "m") {
    ASSERT_EQ(
        HttpClient(server_->port()).Post("/sortsave.asp", NewTopic(name, topic, message)).status,
        302);
  }
  // Declared before server_ so that the server is destroyed first, while its folder still exists.
  TempFolder folder_;
  std::unique_ptr<ServerProcess> server_;
};

TEST_F(HttpCachingE2eTest, TheBoardsTagChangesWithASaveAndAnotherToolsWriteAndOnlyThen) {
  Save("ann");
  const HttpReply first = Get("/sort.asp");
  ASSERT_EQ(first.status, 200);
  const std::string tag = first.Header("etag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(first.Header("cache-control"), "no-cache");
  EXPECT_EQ(first.Header("link"), kFeedLink);
  EXPECT_EQ(Get("/sort.asp").Header("etag"), tag) << "nothing changed";
  // nextrecord=30 names the page that /sort.asp shows without a query, so the two addresses must
  // share one tag. With 60 it is another page, with another tag even though the board has a single
  // entry.
  EXPECT_EQ(Get("/sort.asp?nextrecord=30").Header("etag"), tag) << "the same page";
  EXPECT_NE(Get("/sort.asp?nextrecord=60").Header("etag"), tag) << "another page";

  // A 304 has no body but must still repeat the tag and the caching rule, which a cache uses to
  // refresh the copy it holds.
  const HttpReply not_modified = Get("/sort.asp", {"If-None-Match: " + tag});
  EXPECT_EQ(not_modified.status, 304);
  EXPECT_EQ(not_modified.body, "");
  EXPECT_EQ(not_modified.Header("etag"), tag);
  EXPECT_EQ(not_modified.Header("cache-control"), "no-cache");
  const HttpReply head = HttpClient(server_->port()).Send("HEAD", "/sort.asp", "", {});
  EXPECT_EQ(head.Header("etag"), tag);

  // The compressed bytes are a different representation of the same page, so they need a tag of
  // their own, which in turn earns a 304 when gzip is accepted again.
  const HttpReply gzip = Get("/sort.asp", {"Accept-Encoding: gzip"});
  ASSERT_EQ(gzip.Header("content-encoding"), "gzip");
  EXPECT_NE(gzip.Header("etag"), tag);
  EXPECT_EQ(
      Get("/sort.asp", {"Accept-Encoding: gzip", "If-None-Match: " + gzip.Header("etag")}).status,
      304);
  // The plain page's tag does not match here: the answer would be gzip bytes, which a client with
  // only the plain copy does not have.
  EXPECT_EQ(Get("/sort.asp", {"Accept-Encoding: gzip", "If-None-Match: " + tag}).status, 200);

  Save("bob");
  const HttpReply after_save = Get("/sort.asp", {"If-None-Match: " + tag});
  EXPECT_EQ(after_save.status, 200);
  // This tag is the starting point of the next step; comparing with the first one there would pass
  // on the strength of bob's save alone.
  const std::string saved_tag = after_save.Header("etag");
  EXPECT_NE(saved_tag, tag);
  EXPECT_NE(after_save.body.find("bob"), std::string::npos);

  // The row is changed directly in the SQLite file by another process, without a request to the
  // server. A tag derived only from the server's own saves would stay the same, and the client
  // would get a 304 and keep the old topic.
  ASSERT_TRUE(RunInOtherProcess(db::Dialect::kSqlite, (server_->data_dir() / "book.db").string(),
                                {"UPDATE sort SET TOPIC = 'edited' WHERE NAME = 'ann'"}));
  const HttpReply after_other = Get("/sort.asp", {"If-None-Match: " + saved_tag});
  EXPECT_EQ(after_other.status, 200);
  EXPECT_NE(after_other.Header("etag"), saved_tag);
  EXPECT_NE(after_other.body.find("edited"), std::string::npos);
}

TEST_F(HttpCachingE2eTest, TheEntryFormsTagFollowsItsQueryAndCookie) {
  const HttpReply plain = Get("/sortinput.asp?windows=this");
  const std::string tag = plain.Header("etag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(plain.Header("cache-control"), "private, no-cache");
  EXPECT_EQ(plain.Header("link"), kFeedLink);
  EXPECT_EQ(Get("/sortinput.asp?windows=this").Header("etag"), tag);
  EXPECT_EQ(Get("/sortinput.asp?windows=this", {"If-None-Match: " + tag}).status, 304);
  // The topic and replyid rows differ from each other only in replyid, 1 or 2, and each cookie row
  // sets a single field of talven. A tag that left out one of these inputs would therefore equal
  // another in the list.
  const std::vector<std::pair<const char*, HttpReply>> others = {
      {"windows", Get("/sortinput.asp")},
      {"topic", Get("/sortinput.asp?windows=this&topic=x&replyid=1")},
      {"replyid", Get("/sortinput.asp?windows=this&topic=x&replyid=2")},
      {"cookie name", Get("/sortinput.asp?windows=this", {"Cookie: talven=Name=Kim"})},
      {"cookie e-mail", Get("/sortinput.asp?windows=this", {"Cookie: talven=E%2DMail=k@x"})},
      {"cookie icq", Get("/sortinput.asp?windows=this", {"Cookie: talven=icq=12"})},
  };
  // Starts with the plain form's tag and grows on each turn, so a new tag is compared with all
  // earlier ones: 7 tags make 21 pairs, not just six comparisons with the plain form.
  std::vector<std::string> tags = {tag};
  for (const auto& [label, reply] : others) {
    const std::string other = reply.Header("etag");
    for (const std::string& seen : tags) EXPECT_NE(other, seen) << label;
    tags.push_back(other);
  }
  // A cookie that changed: the form shows the new name, not a 304.
  const HttpReply renamed =
      Get("/sortinput.asp?windows=this", {"Cookie: talven=Name=Lee", "If-None-Match: " + tag});
  EXPECT_EQ(renamed.status, 200);
  EXPECT_NE(renamed.body.find("value=\"Lee\""), std::string::npos);
}

// What Debian's feedparser makes of the feed, one JSON line per item.
std::vector<std::string> ReadFeed(const fs::path& folder, const std::string& document) {
  const fs::path file = folder / "feed.atom";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it. A named stream would have to be closed first.
  std::ofstream(file, std::ios::binary) << document;
  const std::string command = "/usr/bin/python3 " VOREL_FEED_READER " " + file.string();
  std::vector<std::string> lines;
  std::istringstream in(CommandOutput(command));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the value as raw JSON text, outer quotes and backslashes included, so expected strings
// are written with them: a title a"b comes back as "a\"b". A missing field gives (none) and a JSON
// null gives null; neither begins with a quote, so a string value cannot be mistaken for them. The
// name must be followed by a colon and one space, and the value must be a string or null.
std::string JsonField(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + key.size();
  if (line.compare(start, 4, "null") == 0) return "null";
  // A JSON string: up to the next quote not escaped.
  std::size_t end = start + 1;
  while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
  // end stands on the closing quote, and the extra 1 takes it into the result.
  return line.substr(start, end + 1 - start);
}

TEST_F(HttpCachingE2eTest, AFeedReaderReadsTheNewestEntriesWithTheirTextWhole) {
  const HttpReply empty = Get("/feed.atom");
  ASSERT_EQ(empty.status, 200);
  EXPECT_EQ(empty.Header("content-type"), "application/atom+xml; charset=utf-8");
  const std::vector<std::string> none = ReadFeed(folder_.path(), empty.body);
  // An empty board still yields one line, the feed itself, so the document must parse without
  // entries too.
  ASSERT_EQ(none.size(), 1u) << empty.body;
  EXPECT_EQ(JsonField(none[0], "version"), "\"atom10\"");

  for (int i = 1; i <= 32; ++i) Save("poster" + std::to_string(i));
  Save("小明 <&>", "<b>測試</b> & \"引號\" 'x'", "a < b & c\r\nline2");
  const HttpReply feed = Get("/feed.atom");
  ASSERT_EQ(feed.status, 200);
  const std::vector<std::string> lines = ReadFeed(folder_.path(), feed.body);
  ASSERT_EQ(lines.size(), 31u) << feed.body;  // the feed and its 30 entries
  EXPECT_EQ(JsonField(lines[0], "title"), "\"ZENTAK 留言版\"");
  const std::string& newest = lines[1];
  // The tags typed in the topic must arrive as plain characters. The backslashes before the quotes
  // come from the JSON line, not from the feed.
  EXPECT_EQ(JsonField(newest, "title"), "\"<b>測試</b> & \\\"引號\\\" 'x'\"") << newest;
  EXPECT_EQ(JsonField(newest, "author"), "\"小明 <&>\"") << newest;
  EXPECT_EQ(JsonField(newest, "content_type"), "\"text/html\"") << newest;
  const std::string content = JsonField(newest, "content");
  // The content is HTML: the typed < stays an entity, while the message's line break has become a
  // real br element.
  EXPECT_NE(content.find("a &lt; b & c<br"), std::string::npos) << content;
  EXPECT_NE(content.find("line2"), std::string::npos) << content;
  EXPECT_EQ(JsonField(lines[0], "updated"), JsonField(newest, "updated"));
  EXPECT_EQ(JsonField(lines[2], "author"), "\"poster32\"");
  EXPECT_EQ(JsonField(lines[30], "author"), "\"poster4\"") << "newest 30 by ID";
  std::vector<std::string> ids;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string id = JsonField(lines[i], "id");
    // rfind with position 0 can match only at the start, so this is a prefix test. The prefix
    // begins with the quote that JsonField leaves on.
    EXPECT_EQ(id.rfind("\"urn:uuid:", 0), 0u) << id;
    for (const std::string& seen : ids) EXPECT_NE(id, seen);
    ids.push_back(id);
  }

  const std::string tag = feed.Header("etag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(Get("/feed.atom", {"If-None-Match: " + tag}).status, 304);
  Save("late");
  const HttpReply later = Get("/feed.atom", {"If-None-Match: " + tag});
  ASSERT_EQ(later.status, 200);
  const std::vector<std::string> later_lines = ReadFeed(folder_.path(), later.body);
  ASSERT_EQ(later_lines.size(), 31u);
  EXPECT_EQ(JsonField(later_lines[2], "id"), ids[0]) << "an entry keeps its id";
}

TEST_F(HttpCachingE2eTest, TheHealthCheckAndTheFavicon) {
  const HttpReply health = Get("/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok");
  EXPECT_EQ(HttpClient(server_->port()).Send("HEAD", "/healthz", "", {}).status, 200);
  EXPECT_EQ(HttpClient(server_->port()).Post("/healthz", "").status, 405);

  const HttpReply icon = Get("/favicon.ico");
  ASSERT_EQ(icon.status, 200);
  EXPECT_EQ(icon.Header("content-type"), "image/x-icon");
  // The length is given because the literal starts with a zero byte; without it the string would
  // be empty.
  EXPECT_EQ(icon.body.substr(0, 4), std::string("\0\0\1\0", 4)) << "an icon file";
  EXPECT_EQ(icon.Header("cache-control"), "public, max-age=86400");
  EXPECT_FALSE(icon.Header("last-modified").empty());
  // Either validator must be enough by itself, so each is sent in a request without the other.
  EXPECT_EQ(Get("/favicon.ico", {"If-None-Match: " + icon.Header("etag")}).status, 304);
  EXPECT_EQ(Get("/favicon.ico", {"If-Modified-Since: " + icon.Header("last-modified")}).status,
            304);
}

// Every status the host answers with by itself is a page in the board's
// language and style, UTF-8, that says nothing of the server's inside.
TEST_F(HttpCachingE2eTest, TheHostsErrorPagesAreInChineseAndEnglish) {
  struct Case {
    const char* label;
    std::string method, target, body;
    std::vector<std::string> headers;
    int status;
    const char* heading;
  };
  // The rows need different methods, and the last one its own Content-Type, so the loop calls Send
  // directly. In the first row %zz is not a valid percent escape, so the query cannot be decoded.
  const Case cases[] = {
      {"bad query", "GET", "/sort.asp?nextrecord=%zz", "", {}, 400, "400 錯誤的要求 Bad Request"},
      {"no such file", "GET", "/nothing.gif", "", {}, 404, "404 找不到網頁 Not Found"},
      {"saving by GET", "GET", "/sortsave.asp", "", {}, 405, "405 不接受此方法 Method Not Allowed"},
      {"posted as no form",
       "POST",
       "/sortsave.asp",
       "x",
       {"Content-Type: text/plain"},
       415,
       "415 不支援的資料格式 Unsupported Media Type"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = HttpClient(server_->port()).Send(c.method, c.target, c.body, c.headers);
    EXPECT_EQ(reply.status, c.status) << c.label;
    EXPECT_EQ(reply.Header("content-type"), "text/html; charset=utf-8") << c.label;
    EXPECT_NE(reply.body.find(std::string("<h1>") + c.heading + "</h1>"), std::string::npos)
        << c.label << ": " << reply.body;
    EXPECT_NE(reply.body.find("<body bgcolor=336699>"), std::string::npos) << c.label;
  }
  // Unlike %zz, abc decodes properly but is not a number, and the 400 page then also says what was
  // wrong.
  const HttpReply bad_page = Get("/sort.asp?nextrecord=abc");
  EXPECT_EQ(bad_page.status, 400);
  EXPECT_NE(bad_page.body.find("頁次不正確: The page number is not valid."), std::string::npos);
}

}  // namespace
}  // namespace vorel::testing
