/*
 * Checks the thread page by rendering it through fake request and response objects and comparing
 * it with text built from expected cards and links. Insert and Card agree on each entry's texts,
 * so a test only names IDs, sort keys and depths. The tests cover the thread's layout, hidden and
 * rootless entries, the link back to the board page, bad IDs, and kept pages after the table
 * changes. They run once per database engine, and the anchors test changes a process-wide setting
 * that it must put back.
 */
#include "component/thread_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/testing/test_databases.h"
#include "pagehost/page_errors.h"
#include "pagehost/testing/fake_page.h"
#include "pages/testing/expected_search_text.h"
#include "store/hidden_entries.h"
#include "store/listing_anchors.h"
#include "store/test_database.h"

namespace vorel::component {
namespace {

namespace expected = pages::testing;
using expected::CardText;

const pages::ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};

// What the page wrote, or why it found nothing.
struct Written {
  std::string text;
  std::optional<std::string> not_found;
};

// Catches only NotFoundError; any other exception fails the test. A nullopt ID leaves the
// parameter out of the request.
Written RenderThread(const std::string& connect_string, std::optional<std::string> id,
                     bool links_search = true) {
  vorel::testing::FakeRequest request;
  vorel::testing::FakeResponse response;
  if (id) request.SetQuery("id", *id);
  Written written;
  try {
    WriteThreadPage(request, response, connect_string, kReplyCard, links_search);
  } catch (const NotFoundError& e) {
    written.not_found = e.what();
  }
  for (const std::string& w : response.writes) written.text += w;
  return written;
}

// Entry `id` with key `order1` at depth `depth`; its texts name it.
void Insert(store::testing::TestDatabase& db, std::int64_t id, const std::string& order1,
            std::int64_t depth) {
  // The sort key carries the thread: a root has a plain number and a reply adds a dash and a part
  // to its parent's key, as in 999998, 999998-0, 999998-0-0. The key and the depth are passed
  // separately, so the caller must keep them in step.
  db.Run(
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
      "EXPER, PRO, ICQ) VALUES (?, 'Amy', 'amy@example.com', ?, ?, ?, ?, 0, "
      "'2004-01-02 03:04:05', 'ASP', 1, 'SQL', NULL)",
      {Value(id), Value("topic " + std::to_string(id)), Value("message " + std::to_string(id)),
       Value(order1), Value(depth)});
}

// Mirrors the row that Insert writes for the same ID; change the two together.
CardText Card(std::int64_t id) {
  CardText t;
  t.line = "ASP";
  t.topic = "topic " + std::to_string(id);
  t.adddate = "2004-01-02 03:04:05";
  t.mail_target = "\"amy@example.com\"";
  t.name = "Amy";
  t.level = "0";
  t.stars = 1;
  t.icq_cell = expected::kSmile;
  t.pro = "SQL";
  t.exper = "1";
  t.message = "message " + std::to_string(id);
  // The space in the topic is percent-encoded twice: it becomes %20, and then its percent sign
  // becomes %25, giving %2520.
  t.topic_in_link = "topic%2520" + std::to_string(id);
  t.id_in_link = std::to_string(id);
  t.name_attr = "\"Amy\"";
  t.mail_attr = "\"amy@example.com\"";
  return t;
}

// The card of a hidden entry: the placeholder, and nothing of its poster.
CardText HiddenCard(std::int64_t id) {
  // Starts from the normal card, so the date, level and ID stay while the poster's fields are
  // emptied.
  CardText t = Card(id);
  t.line = t.name = t.pro = "";
  t.mail_target = t.name_attr = t.mail_attr = "\"\"";
  t.topic = t.message = "（此留言已由版主隱藏）";
  // The placeholder topic encoded twice in the same way as the topic in Card, so each %25 is an
  // encoded percent sign.
  t.topic_in_link = "%25EF%25BC%2588%25E6%25AD%25A4%25E7%2595%2599%25E8%25A8%2580%25E5%25B7%25B2%25E7%2594%25B1%25E7%2589%2588%25E4%25B8%25BB%25E9%259A%25B1%25E8%2597%258F%25EF%25BC%2589";
  return t;
}

class ThreadPageTest : public ::testing::TestWithParam<db::Dialect> {
 protected:
  ThreadPageTest() : db_(GetParam()) {}
  // Two threads: the newer (root 2, "999998") with a reply (3) and its
  // reply (4), then another newer one alone (5, "999997"); the older
  // (root 1, "999999") with a reply (6).
  void InsertBoard() {
    // Sorted by key the listing is 5, 2, 3, 4, 1, 6. Six entries fit on the first board page,
    // which is why the links expected for this board are 30 and 1.
    Insert(db_, 1, "999999", 0);
    Insert(db_, 2, "999998", 0);
    Insert(db_, 3, "999998-0", 1);
    Insert(db_, 4, "999998-0-0", 2);
    Insert(db_, 5, "999997", 0);
    Insert(db_, 6, "999999-0", 1);
  }
  store::testing::TestDatabase db_;
};

TEST_P(ThreadPageTest, ShowsTheWholeThreadWithAnAnchorBeforeEachCard) {
  InsertBoard();
  // The expected thread starts at root 2 whichever entry is asked for, and the colour of a reply
  // card differs between depth 1 and depth 2.
  const std::string listing = expected::ExpectedAnchor(2) + expected::ExpectedStarterCard(Card(2)) +
                              expected::ExpectedReplyOpening(3) +
                              expected::ExpectedReplyCard(Card(3), "#ffd2a4") +
                              expected::ExpectedReplyOpening(4) +
                              expected::ExpectedReplyCard(Card(4), "#ccffcc");
  const std::string page = expected::ExpectedThreadPage(
      4, expected::ExpectedThreadLinks("30", "1", true), listing, "#ccffcc");
  // Asked for by any of its entries, the thread is the same; the page
  // reloads itself after a reply.
  for (const char* id : {"4", "2", "3"}) {
    // The expected page was built for entry 4, so only the ID in the reload address is swapped;
    // for 4 itself the swap changes nothing.
    const Written written = RenderThread(db_.connect_string(), id);
    ASSERT_FALSE(written.not_found) << id;
    std::string want = page;
    const std::string reload = "sortthread.asp?id=4\";";
    want.replace(want.find(reload), reload.size(), std::string("sortthread.asp?id=") + id + "\";");
    EXPECT_EQ(written.text, want) << id;
  }
  // A thread of one entry; with the search off, no link to it.
  EXPECT_EQ(RenderThread(db_.connect_string(), "5", false).text,
            expected::ExpectedThreadPage(5, expected::ExpectedThreadLinks("30", "1", false),
                                         expected::ExpectedAnchor(5) +
                                             expected::ExpectedStarterCard(Card(5)),
                                         "", false));
}

TEST_P(ThreadPageTest, AHiddenEntryShowsItsPlaceholderAndAReplyWithoutItsRootStandsAlone) {
  InsertBoard();
  db::Connection connection;
  connection.Open(db_.connect_string());
  // Hiding the root replaces only its own card: its anchor stays and reply 6 is still shown in
  // full.
  store::HideEntries(connection, {1}, "spam", {"test", 0});
  connection.Close();
  const std::string hidden_root = expected::ExpectedAnchor(1) +
                                  expected::ExpectedStarterCard(HiddenCard(1)) +
                                  expected::ExpectedReplyOpening(6) +
                                  expected::ExpectedReplyCard(Card(6), "#ffd2a4");
  EXPECT_EQ(RenderThread(db_.connect_string(), "6").text,
            expected::ExpectedThreadPage(6, expected::ExpectedThreadLinks("30", "1", true),
                                         hidden_root, "#ffd2a4"));

  // With the root deleted, entry 6 still has the key 999999-0, so its thread is found with the
  // reply as its first row. No anchor or starter card is expected then.
  db_.Run("DELETE FROM sort WHERE ID = 1");
  EXPECT_EQ(RenderThread(db_.connect_string(), "6").text,
            expected::ExpectedThreadPage(6, expected::ExpectedThreadLinks("30", "1", true),
                                         expected::ExpectedReplyOpening(6, true) +
                                             expected::ExpectedReplyCard(Card(6), "#ffd2a4"),
                                         "#ffd2a4"));
}

// The link back names the board page that holds the thread's first entry
// today: thirty entries a page, whatever moved it.
TEST_P(ThreadPageTest, LinksToTheBoardPageThatHoldsTheThreadToday) {
  // The keys rise with the ID here, so entry 1 is first on the board, the reverse of the test that
  // uses falling keys.
  for (int i = 1; i <= 61; ++i) Insert(db_, i, std::to_string(999938 + i), 0);
  Insert(db_, 100, "999939-0", 1);  // a reply to entry 1, the last thread
  // The listing: 1 (999939), its reply 100, then 2 (999940) ... 61 (999999).
  const struct {
    const char* id;
    const char* nextrecord;
    const char* page;
  } cases[] = {{"1", "30", "1"},  {"100", "30", "1"}, {"29", "30", "1"}, {"30", "60", "2"},
               {"59", "60", "2"}, {"60", "90", "3"},  {"61", "90", "3"}};
  // With the reply in second place, each entry from 2 on has as many rows before it as its ID: 29
  // gives page 1, 30 and 59 give page 2, 60 gives page 3. Reply 100 is placed by its thread's
  // first entry, not by itself.
  for (const auto& c : cases) {
    const Written written = RenderThread(db_.connect_string(), c.id);
    EXPECT_NE(written.text.find(expected::ExpectedThreadLinks(c.nextrecord, c.page, true)),
              std::string::npos)
        << c.id;
  }
  // A new thread moves every older one down the board; a key another tool
  // changed moves it back.
  Insert(db_, 200, "999900", 0);
  // Key 999900 sorts first, so entry 29 now has 30 rows before it and moves to page 2.
  EXPECT_NE(RenderThread(db_.connect_string(), "29").text.find(
                expected::ExpectedThreadLinks("60", "2", true)),
            std::string::npos);
  // Keys compare as text, so 9999990 sorts after 999999. Entry 200 goes to the end and entry 29
  // has 29 rows before it again.
  db_.Run("UPDATE sort SET ORDER1 = '9999990' WHERE ID = 200");
  EXPECT_NE(RenderThread(db_.connect_string(), "29").text.find(
                expected::ExpectedThreadLinks("30", "1", true)),
            std::string::npos);
}

// The same found from the listing's anchors, every few entries, through
// new rows (few and many), a key moved, a row gone and a row without a key.
TEST_P(ThreadPageTest, TheBoardPageIsFoundFromTheListingsAnchorsThroughEveryChange) {
  // The instance is shared by the whole process, so these small values would carry over into later
  // tests without the reset at the end.
  store::ListingAnchors::Instance().Configure(4, 2);
  // Makes 70 threads, newest ID first, and gives each third one a reply: 93 rows in all, enough to
  // reach a fourth board page.
  for (int i = 1; i <= 70; ++i) {
    Insert(db_, i, std::to_string(999999 - i), 0);
    if (i % 3 == 0) Insert(db_, 1000 + i, std::to_string(999999 - i) + "-0", 1);
  }
  // Each entry's thread's first entry's place, read from the whole listing.
  const auto check = [&](const char* step) {
    // This order must be the board's own, with empty keys first and the ID settling equal keys,
    // because the expected places are counted from it.
    const std::string listing =
        db_.Select("SELECT ID, ORDER1 FROM sort ORDER BY ORDER1 NULLS FIRST, ID");
    std::vector<std::pair<std::string, std::string>> rows;  // ID, ORDER1
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t bar = line.find('|');
      rows.emplace_back(line.substr(0, bar), line.substr(bar + 1));
    }
    for (const auto& [id, order1] : rows) {
      // Takes the key up to its first dash; a key without one is its own root, since find then
      // returns npos and substr takes the whole text.
      const std::string root = order1.substr(0, order1.find('-'));
      std::size_t first = 0;
      // Stops at the first row that is the root, a reply under it, or the entry itself. The last
      // condition bounds the scan, as the entry is in the listing. The dash in the prefix keeps
      // 999999 from matching 9999990.
      while (rows[first].second != root && rows[first].second.rfind(root + "-", 0) != 0 &&
             rows[first].first != id) {
        ++first;
      }
      const std::int64_t nextrecord = (static_cast<std::int64_t>(first) / 30 + 1) * 30;
      const std::string page = std::to_string(nextrecord / 30);
      EXPECT_NE(RenderThread(db_.connect_string(), id)
                    .text.find(expected::ExpectedThreadLinks(std::to_string(nextrecord), page,
                                                             true)),
                std::string::npos)
          << step << ": entry " << id << " at " << first;
    }
  };
  // The count of builds must grow during the check; otherwise correct links alone would not show
  // that the anchors were used.
  const std::int64_t builds = store::ListingAnchors::Instance().builds();
  check("as made");
  EXPECT_GT(store::ListingAnchors::Instance().builds(), builds) << "found from the anchors";
  // Sorts before all other rows, so each place moves down by one.
  Insert(db_, 300, "999000", 0);
  check("one new thread first");
  // Both new keys 999990-0 and 999940 are already taken, by entries 1009 and 59, so the ID decides
  // the order within each pair.
  Insert(db_, 301, "999990-0", 1);
  Insert(db_, 302, "999950-0", 1);
  Insert(db_, 303, "999940", 0);
  check("three new rows");
  // Entry 3 moves from near the end to just after entry 300 and stands alone, as no root has the
  // key 999920. Its old reply 1003 stays behind without a root.
  db_.Run("UPDATE sort SET ORDER1 = '999920-9' WHERE ID = 3");
  check("a key moved");
  db_.Run("DELETE FROM sort WHERE ID = 10");
  check("a row gone");
  // An empty key sorts ahead of all the others, so this row takes the first place.
  db_.Run(
      "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
      "EXPER, PRO) VALUES (400, 'x', 'y', 't', 'm', NULL, 0, 0, '', '', 1, '')");
  check("a row without a key");
  store::ListingAnchors::Instance().Configure(store::ListingAnchors::kDefaultStride,
                                              store::ListingAnchors::kDefaultStride);
}

TEST_P(ThreadPageTest, AnUnknownOrMalformedIdIsNotFound) {
  InsertBoard();
  // All but 99 fail as malformed or out of range before the database is opened; 99 is well formed
  // and fails only when its thread comes back empty.
  const std::optional<std::string> ids[] = {std::nullopt, "", "x", "0", "-1", "1.5", "99",
                                            "99999999999999999999", " 1"};
  for (const auto& id : ids) {
    const Written written = RenderThread(db_.connect_string(), id);
    EXPECT_EQ(written.not_found, "留言版沒有這篇留言: There is no such entry on the board.")
        << (id ? "\"" + *id + "\"" : "missing");
    // The refusal comes before the first write, so no part of a page may appear.
    EXPECT_EQ(written.text, "") << (id ? *id : "missing");
  }
}

// A kept page serves its table's version only: a reply by another tool, a
// hide, an unhide reach the next view.
TEST_P(ThreadPageTest, AKeptPageFollowsEveryChangeOfTheTable) {
  InsertBoard();
  const std::string first = RenderThread(db_.connect_string(), "2").text;
  // The table has not changed between the two views, so the text must be identical.
  EXPECT_EQ(RenderThread(db_.connect_string(), "2").text, first);
  // A second reply to entry 2, written straight to the table as another tool would do it; its key
  // places it after entry 4.
  Insert(db_, 7, "999998-1", 1);
  const std::string replied = RenderThread(db_.connect_string(), "2").text;
  EXPECT_NE(replied.find(expected::ExpectedAnchor(7)), std::string::npos);
  db::Connection connection;
  connection.Open(db_.connect_string());
  store::HideEntries(connection, {7}, "", {"test", 0});
  EXPECT_NE(RenderThread(db_.connect_string(), "2").text.find("（此留言已由版主隱藏）"),
            std::string::npos);
  store::UnhideEntries(connection, {7}, "", {"test", 0});
  connection.Close();
  // Unhiding must bring back the exact text seen before the hide, not merely remove the
  // placeholder.
  EXPECT_EQ(RenderThread(db_.connect_string(), "2").text, replied);
}

// Runs each ThreadPageTest case for each value in kEngines and names the runs by engine.
INSTANTIATE_TEST_SUITE_P(Engines, ThreadPageTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::component
