/*
 * Checks the search page and the browser's description of it by calling the writers with fake
 * request and response objects and comparing the text written with text built by the expected-page
 * helpers. Each search test fills a test database with Insert, renders through RenderSearch, and
 * compares the head, the hit cards and the page links. RenderSearch keeps what was written before
 * an exception, which is how the tests tell a refusal after the box from one with no output. The
 * search page tests run once per database engine; the description's test needs no database.
 */
#include "component/search_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/testing/test_databases.h"
#include "pagehost/page_errors.h"
#include "pagehost/testing/fake_page.h"
#include "pages/testing/expected_search_text.h"
#include "store/hidden_entries.h"
#include "store/test_database.h"

namespace vorel::component {
namespace {

namespace expected = pages::testing;
using expected::ExpectedHitCard;
using expected::ExpectedHitCount;
using expected::ExpectedSearchHead;
using expected::HitText;
using expected::kSearchPageEnd;

// What the page wrote, and how it ended when it did not end well.
struct Written {
  std::string text;
  std::optional<std::string> bad_input;
  std::optional<std::string> not_found;
};

// Leaves a parameter out of the request when its argument is nullopt, which differs from passing
// an empty string. The two expected exceptions become fields of the result; any other exception
// escapes and fails the test.
Written RenderSearch(const std::string& connect_string, std::optional<std::string> q,
                     std::optional<std::string> nextrecord = std::nullopt, bool search_on = true) {
  vorel::testing::FakeRequest request;
  vorel::testing::FakeResponse response;
  if (q) request.SetQuery("q", *q);
  if (nextrecord) request.SetQuery("nextrecord", *nextrecord);
  Written written;
  try {
    WriteSearchPage(request, response, connect_string, search_on);
  } catch (const BadInputError& e) {
    written.bad_input = e.what();
  } catch (const NotFoundError& e) {
    written.not_found = e.what();
  }
  // Joined after the catch blocks, so the text holds whatever went out before a refusal.
  for (const std::string& w : response.writes) written.text += w;
  return written;
}

// The fixture is built anew for each test and engine, so a test sees only the rows it inserted
// itself.
class SearchPageTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  SearchPageTest() : db_(GetParam()) {}
  void Insert(std::int64_t id, const std::string& name, const std::string& topic,
              const std::string& message, const std::string& line = "ASP") {
    // The sort key falls as the ID rises, which puts later IDs first: entry 1 gets 999998 and
    // entry 36 gets 999963. The keys compare as text, so keep the IDs small enough for six digits.
    db_.Run(
        "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
        "EXPER, PRO) VALUES (?, ?, 'm@x', ?, ?, ?, 0, 0, '2004-01-02 03:04:05', ?, 1, 'SQL')",
        {Value(id), Value(name), Value(topic), Value(message),
         Value(std::to_string(999999 - id)), Value(line)});
  }
  store::testing::TestDatabase db_;
};

// The date repeats the one Insert stores, so a card built here matches an inserted row. Texts are
// given as the page should show them, marks included.
HitText Hit(std::int64_t id, std::string topic, std::string name, std::string line,
            std::string message) {
  return {std::move(topic), "2004-01-02 03:04:05", std::move(name), std::move(line),
          std::move(message), id};
}

TEST_P(SearchPageTest, ShowsTheHitsNewestFirstWithTheWordsMarked) {
  Insert(1, "Amy", "ASP 連線", "用 ADO&amp;ASP<br>連線");
  Insert(2, "Bob", "其他", "ａｓｐ 全形 <b>x</b>", "SQL");
  Insert(3, "Cat", "nothing", "here");
  // Entry 2 has the lower key (999997), so it comes before entry 1 (999998) where both match. The
  // category case finds nothing because the only entry in SQL, entry 2, has no ampersand. In the
  // case "o&a" the query matches the character that the stored reference stands for, and the mark
  // must wrap the whole reference, never split it. In "b>x" the match starts inside a tag, so only
  // the x after it is marked.
  const struct {
    const char* label;
    const char* q;
    std::string attr;  // the box's value
    std::string body;
  } cases[] = {
      {"one word, its capitals and full width alike", "asp", "\"asp\"",
       ExpectedHitCount("找到2筆留言: 2 entries found.") +
           ExpectedHitCard(Hit(2, "其他", "Bob", "SQL", "<mark>ａｓｐ</mark> 全形 <b>x</b>")) +
           ExpectedHitCard(
               Hit(1, "<mark>ASP</mark> 連線", "Amy", "ASP", "用 ADO&amp;<mark>ASP</mark><br>連線"))},
      {"a name and a phrase", "name:AMY \"連線\"", "\"name:AMY &quot;連線&quot;\"",
       ExpectedHitCount("找到1筆留言: 1 entry found.") +
           ExpectedHitCard(
               Hit(1, "ASP <mark>連線</mark>", "<mark>Amy</mark>", "ASP",
                   "用 ADO&amp;ASP<br><mark>連線</mark>"))},
      {"a category and a reference's character", "line:sql &", "\"line:sql &amp;\"",
       ExpectedHitCount("沒有找到留言: no entries found.")},
      {"a word across a line break", "asp\n", "\"asp\n\"",
       ExpectedHitCount("找到2筆留言: 2 entries found.") +
           ExpectedHitCard(Hit(2, "其他", "Bob", "SQL", "<mark>ａｓｐ</mark> 全形 <b>x</b>")) +
           ExpectedHitCard(
               Hit(1, "<mark>ASP</mark> 連線", "Amy", "ASP", "用 ADO&amp;<mark>ASP</mark><br>連線"))},
      {"a reference's character", "o&a", "\"o&amp;a\"",
       ExpectedHitCount("找到1筆留言: 1 entry found.") +
           ExpectedHitCard(
               Hit(1, "ASP 連線", "Amy", "ASP", "用 AD<mark>O&amp;A</mark>SP<br>連線"))},
      {"a tag's text is searched but never marked", "b>x", "\"b&gt;x\"",
       ExpectedHitCount("找到1筆留言: 1 entry found.") +
           ExpectedHitCard(Hit(2, "其他", "Bob", "SQL", "ａｓｐ 全形 <b><mark>x</mark></b>"))},
  };
  for (const auto& c : cases) {
    const Written written = RenderSearch(db_.connect_string(), c.q);
    EXPECT_FALSE(written.bad_input) << c.label;
    EXPECT_EQ(written.text, ExpectedSearchHead(c.attr) + c.body + kSearchPageEnd) << c.label;
  }
}

// Every query is answered with the page, its box first: a good one with its
// hits, one of no words with the box alone, one the board does not take with
// the reason after the box.
TEST_P(SearchPageTest, AQueryTheBoardDoesNotTakeIsRefusedAfterTheBox) {
  Insert(1, "Amy", "topic", "message");
  // One character over the limit of 200; the query of eleven letters below is likewise one word
  // over the limit of ten.
  const std::string too_long(201, 'a');
  const struct {
    const char* label;
    std::optional<std::string> q;
    std::optional<std::string> nextrecord;
    std::string attr;
    std::optional<std::string> refused;  // nullopt: answered
    std::string body;
  } cases[] = {
      {"no query", std::nullopt, std::nullopt, "\"\"", std::nullopt, kSearchPageEnd},
      {"empty", "", std::nullopt, "\"\"", std::nullopt, kSearchPageEnd},
      {"blanks", "  \xE3\x80\x80 ", std::nullopt, "\"  \xE3\x80\x80 \"", std::nullopt,
       kSearchPageEnd},
      {"an empty phrase", "\"\"", std::nullopt, "\"&quot;&quot;\"", std::nullopt, kSearchPageEnd},
      {"punctuation only", "!!!", std::nullopt, "\"!!!\"", std::nullopt,
       ExpectedHitCount("沒有找到留言: no entries found.") + kSearchPageEnd},
      {"too long", too_long, std::nullopt, "\"" + too_long + "\"",
       "搜尋的文字太長（最多 200 字）: the search is too long (at most 200 characters).", ""},
      {"too many words", "a b c d e f g h i j k", std::nullopt, "\"a b c d e f g h i j k\"",
       "搜尋的詞太多（最多 10 個）: the search has too many words (at most 10).", ""},
      {"an unclosed quote", "\"ab", std::nullopt, "\"&quot;ab\"",
       "搜尋中的引號沒有成對: a quotation mark in the search is not closed.", ""},
      {"a bad page", "topic", "x", "\"topic\"", "頁次不正確: The page number is not valid.", ""},
      {"a page of none", "topic", "0", "\"topic\"", "頁次不正確: The page number is not valid.",
       ""},
  };
  for (const auto& c : cases) {
    const Written written = RenderSearch(db_.connect_string(), c.q, c.nextrecord);
    // The whole optional is compared, so an answered case also proves that no refusal was raised.
    EXPECT_EQ(written.bad_input, c.refused) << c.label;
    // A refused case has an empty body: the head is there, but neither a count nor the page's end
    // follows it. Punctuation alone is not refused and does not count as empty; it is searched and
    // finds nothing.
    EXPECT_EQ(written.text, ExpectedSearchHead(c.attr) + c.body) << c.label;
  }
}

TEST_P(SearchPageTest, HitsComeThirtyAPageAndHiddenEntriesAreNeverFound) {
  // With entry 36 hidden below, 35 hits remain: 35 down to 6 fill the first page with thirty, and
  // 5 down to 1 are left for the second.
  for (int id = 1; id <= 36; ++id) Insert(id, "Amy", "t", "word");
  db::Connection connection;
  connection.Open(db_.connect_string());
  store::HideEntries(connection, {36}, "", {"test", 0});
  connection.Close();
  const HitText hit = Hit(0, "t", "Amy", "ASP", "<mark>word</mark>");
  // Builds the cards from newest to oldest, both ends included, changing only the ID because the
  // rows are otherwise alike.
  const auto cards = [&](int newest, int oldest) {
    std::string text;
    for (int id = newest; id >= oldest; --id) {
      HitText h = hit;
      h.id = id;
      text += ExpectedHitCard(h);
    }
    return text;
  };
  const std::string count = ExpectedHitCount("找到35筆留言: 35 entries found.");
  // The first page links only forward, to nextrecord 60; the second links only back, to 30. The
  // count is of all hits on both pages.
  EXPECT_EQ(RenderSearch(db_.connect_string(), "word").text,
            ExpectedSearchHead("\"word\"") + count + cards(35, 6) +
                expected::ExpectedSearchPageLinks("word", "", "60") + kSearchPageEnd);
  EXPECT_EQ(RenderSearch(db_.connect_string(), "word", "60").text,
            ExpectedSearchHead("\"word\"") + count + cards(5, 1) +
                expected::ExpectedSearchPageLinks("word", "30", "") + kSearchPageEnd);
}

TEST_P(SearchPageTest, BeyondAThousandHitsThePageSaysMoreThan) {
  // Makes 1,001 matching rows in one statement, one more than the page counts exactly. The keys
  // are NULL, so this test checks the count and the link but not the order of the cards.
  db_.Run(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
      "EXPER, PRO) SELECT i, 'Amy', 'm@x', 't', 'word', NULL, 0, 0, '2004', 'ASP', 1, 'SQL' "
      "FROM n");
  const std::string text = RenderSearch(db_.connect_string(), "WORD").text;
  EXPECT_NE(text.find(ExpectedHitCount("找到超過1,000筆留言: more than 1,000 entries found.")),
            std::string::npos);
  // The link carries the query as typed, in capitals, although the stored word is in small
  // letters.
  EXPECT_NE(text.find(expected::ExpectedSearchPageLinks("WORD", "", "60")), std::string::npos);
}

TEST_P(SearchPageTest, TurnedOffTheSearchIsNotThere) {
  // A row that the query would match, so the empty output comes from the switch and not from a
  // lack of hits.
  Insert(1, "Amy", "topic", "message");
  const Written written = RenderSearch(db_.connect_string(), "topic", std::nullopt, false);
  EXPECT_EQ(written.not_found, "本留言版沒有開放搜尋: This board's search is turned off.");
  EXPECT_EQ(written.text, "");
}

// Runs each SearchPageTest case for each value in kEngines and names the runs by engine.
INSTANTIATE_TEST_SUITE_P(Engines, SearchPageTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

TEST(OpenSearchPageTest, DescribesTheSearchAtTheAddressTheBrowserUsed) {
  vorel::testing::FakeRequest request;
  request.SetServerVariable("HTTP_HOST", "board.example:8080");
  vorel::testing::FakeResponse response;
  WriteOpenSearchPage(request, response, true);
  // An ASSERT, since the next check reads writes[0] and must not run without it.
  ASSERT_EQ(response.writes.size(), 1u);
  EXPECT_EQ(response.writes[0],
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<OpenSearchDescription xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n"
            "<ShortName>ZENTAK 留言版</ShortName>\n"
            "<Description>ZENTAK 留言版 搜尋: search the board</Description>\n"
            "<InputEncoding>UTF-8</InputEncoding>\n"
            "<Url type=\"text/html\" method=\"get\" "
            "template=\"http://board.example:8080/sortsearch.asp?q={searchTerms}\"/>\n"
            "</OpenSearchDescription>\n");
  // A fresh response, so the refused call does not add to the one checked above.
  vorel::testing::FakeResponse off;
  EXPECT_THROW(WriteOpenSearchPage(request, off, false), NotFoundError);
}

}  // namespace
}  // namespace vorel::component
