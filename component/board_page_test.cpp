/*
 * Renders the message board page into a fake response from rows put in a test database, and
 * compares the whole text with text built by the expected-text helpers. A test inserts rows, calls
 * WriteBoardPage through RenderBoard with a `nextrecord` cursor, and checks the head, the body or
 * the bad-input message. Cursor N stands for the thirty entries ending at position N in thread
 * order, so most tests differ in row count and cursor around multiples of thirty. The last suite
 * also saves an entry through the store, on each engine, before rendering. Inserted rows and
 * expected cards are built separately, so a change to one must be matched in the other.
 */
#include "component/board_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "pagehost/page_errors.h"
#include "pagehost/testing/fake_page.h"
#include "pages/board_head.h"
#include "pages/testing/expected_board_text.h"
#include "store/save_entry.h"
#include "store/test_database.h"

namespace vorel::component {
namespace {

namespace expected = pages::testing;
using expected::CardText;
using expected::ExpectedReplyCard;
using expected::ExpectedSeparator;
using expected::ExpectedStarterCard;

const pages::ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};

// One row of `sort`, every column given.
struct Entry {
  // Entry is filled by position in Filler and in the full-page test, so the order of these fields
  // must stay in step with both. Several neighbours share a type, and swapping them would still
  // compile.
  std::int64_t id;
  std::string name;
  std::string mail;
  std::string topic;
  std::string message;
  // The thread key: a root number for a starter, then one "-n" for each reply level, as in
  // "999998-0-0" for a reply to a reply. Rows are listed by this text, not by ID.
  std::string order1;
  // Reply depth: 0 for a starter, otherwise the number of "-n" parts in `order1`.
  std::int64_t order2;
  std::int64_t order3;
  std::string adddate;
  std::string line;
  std::int64_t exper;
  std::string pro;
  // When empty, the column is stored as NULL, and the expected card carries kSmile in place of a
  // number link.
  std::optional<std::int64_t> icq;
};

// What a page wrote (the head, then everything after it as one text, sent
// in whatever pieces), and whether it ended on the visitor's bad input.
struct Written {
  // Holds at most two elements: the head, then the body. It is empty when the page failed before
  // the head was written, and has one element when it failed right after.
  std::vector<std::string> writes;
  // The text of the BadInputError that ended the page; nullopt when the page ran to its end.
  std::optional<std::string> bad_input;
};

// The page for query parameter `nextrecord` (nullopt: none), its head
// written as the class's Writehead writes it.
Written RenderBoard(const std::string& connect_string, std::optional<std::string> nextrecord) {
  // A fresh request and response for each call, so a test may render several pages from the same
  // rows without one leaking into the next.
  vorel::testing::FakeRequest request;
  vorel::testing::FakeResponse response;
  if (nextrecord) request.SetQuery("nextrecord", *nextrecord);
  Written written;
  try {
    // The page code decides when this callback runs and which number it gets. That lets the tests
    // tell a cursor refused before the head from one refused after it.
    WriteBoardPage(request, response, connect_string, kReplyCard, [&](std::int64_t n) {
      response.Write(pages::BoardHead(pages::PopupScript(n)));
    });
  } catch (const BadInputError& e) {
    // Only bad input is caught; another exception escapes and fails the test. The response lives
    // outside the try block, so whatever was written before the throw is still there to collect
    // below.
    written.bad_input = e.what();
  }
  // The first write stays apart as the head, the second opens the body, and later ones are
  // appended to it. Five writes thus become two elements, and the tests don't depend on how the
  // body is cut into pieces.
  for (std::size_t i = 0; i < response.writes.size(); ++i) {
    if (i < 2) written.writes.push_back(response.writes[i]);
    else written.writes.back() += response.writes[i];
  }
  return written;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own database
// object. Within one test the rows stay, and a loop over cases has to delete them itself.
class BoardPageTest : public ::testing::Test {
 protected:
  // Writes the ID explicitly instead of leaving it to the database, because the expected cards
  // carry the ID in their links.
  void Insert(const Entry& e) {
    db_.Run(
        "INSERT INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
        "EXPER, PRO, ICQ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Value(e.id), Value(e.name), Value(e.mail), Value(e.topic), Value(e.message),
         Value(e.order1), Value(e.order2), Value(e.order3), Value(e.adddate), Value(e.line),
         Value(e.exper), Value(e.pro), e.icq ? Value(*e.icq) : Value::Null()});
  }

  // Reads the rows through the connect string, as the page code does, so rows must be inserted
  // before this call.
  Written Render(std::optional<std::string> nextrecord) {
    return RenderBoard(db_.connect_string(), std::move(nextrecord));
  }

  store::testing::TestDatabase db_;
};

// ---- filler entries: entry i (from 1) stands at position i in thread order ----

std::string Padded(int i) {
  // Zero-pads to five digits so that text order equals number order: 9 gives "00009", which sorts
  // before "00010". `i` must have at most five digits, since with more the unsigned subtraction
  // would wrap to a huge length.
  std::string digits = std::to_string(i);
  return std::string(5 - digits.size(), '0') + digits;
}

// A thread of its own, or (`reply_to_previous`) the first reply to entry i - 1;
// its root key six digits after `zeros`.
Entry Filler(int i, bool reply_to_previous = false, std::string name = "Amy",
             const std::string& zeros = "") {
  // Entry 7 gets the key "100007", or "00100007" with two zeros. The topic and message carry the
  // number too, so a card in the wrong place shows up in the comparison.
  Entry e{i,
          name,
          "amy@example.com",
          "entry " + std::to_string(i),
          "message " + std::to_string(i),
          zeros + "1" + Padded(i),
          0,
          0,
          "2004-01-02 03:04:05",
          "ASP",
          1,
          "SQL",
          std::nullopt};
  // The reply takes the root of the entry before it: Filler(31, true) gets "100030-0" at depth 1.
  // It sorts directly after "100030", so it still stands at position 31. Entry i - 1 must itself
  // be a starter.
  if (reply_to_previous) {
    e.order1 = zeros + "1" + Padded(i - 1) + "-0";
    e.order2 = 1;
  }
  return e;
}

// The card expected for Filler(i, ..., name), value for value; change the two together. The name
// goes in unescaped, so it must hold no markup characters. Leading zeros and the reply flag leave
// these texts unchanged.
CardText FillerText(int i, const std::string& name = "Amy") {
  CardText t;
  t.line = "ASP";
  t.topic = "entry " + std::to_string(i);
  t.adddate = "2004-01-02 03:04:05";
  t.mail_target = "\"amy@example.com\"";
  t.name = name;
  // Level and stars both follow from the `exper` of 1 that Filler stores: level 0, one star.
  t.level = "0";
  t.stars = 1;
  t.icq_cell = expected::kSmile;
  t.pro = "SQL";
  t.exper = "1";
  t.message = "message " + std::to_string(i);
  // The space is percent-encoded twice: it becomes %20, and then the percent sign itself becomes
  // %25, which gives %2520.
  t.topic_in_link = "entry%2520" + std::to_string(i);
  t.id_in_link = std::to_string(i);
  t.name_attr = "\"" + name + "\"";
  t.mail_attr = "\"amy@example.com\"";
  return t;
}

// Starter cards of filler entries first..last, each its own thread.
std::string FillerStarters(int first, int last) {
  std::string cards;
  for (int i = first; i <= last; ++i) {
    // Separators stand between cards, never before the first, on later pages too. The colour is
    // empty here because no reply card came before.
    if (i > first) cards += ExpectedSeparator("");
    cards += ExpectedStarterCard(FillerText(i));
  }
  return cards;
}

// Fillers share one name by default, so the ranking is this single line however many entries there
// are.
std::string AmyRanking() { return expected::ExpectedRankingLine("0", "Amy", "1"); }

// Puts the whole page together in output order for comparison with Joined. `nextrecord` is the
// number the head is expected to carry, so it is "30" even when the request had no cursor.
std::string Page(const std::string& nextrecord, const std::string& count_line,
                 const expected::PageTextParts& parts) {
  return expected::ExpectedHead(nextrecord) + count_line + expected::ExpectedPageText(parts) +
         expected::kFooter;
}

// Drops the border between head and body; tests that care about that border look at `writes`
// directly.
std::string Joined(const Written& written) {
  std::string all;
  for (const std::string& w : written.writes) all += w;
  return all;
}

// With no rows the count line says 0 entries and 0 pages, yet the current page is still 1. The
// first page is valid on an empty table, so no bad input is reported.
TEST_F(BoardPageTest, EmptyTable) {
  expected::PageTextParts parts;
  parts.jump_list = expected::ExpectedJumpList({});
  const Written page = Render("30");
  ASSERT_FALSE(page.bad_input);
  ASSERT_EQ(page.writes.size(), 2u);
  EXPECT_EQ(page.writes[0], expected::ExpectedHead("30"));
  EXPECT_EQ(page.writes[1], expected::ExpectedCountLine("0", "0", "1") +
                                expected::ExpectedPageText(parts) + expected::kFooter);
}

TEST_F(BoardPageTest, MissingOrEmptyCursorIsTheFirstPage) {
  Insert(Filler(1));
  expected::PageTextParts parts;
  parts.listing = FillerStarters(1, 1);
  parts.jump_list = expected::ExpectedJumpList({});
  parts.ranking = AmyRanking();
  const std::string first_page = Page("30", expected::ExpectedCountLine("1", "1", "1"), parts);
  for (const std::optional<std::string>& cursor :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("30")}) {
    EXPECT_EQ(Joined(Render(cursor)), first_page) << (cursor ? "\"" + *cursor + "\"" : "missing");
  }
}

// One row is present, so the failures come from the cursor and not from an empty table. 2147483648
// is one more than the largest 32-bit signed number; that largest number itself passes this check,
// as CursorBeyondTheTableWritesOnlyTheHead shows. Signs, blanks, fractions and exponents are
// refused, not trimmed or partly read.
TEST_F(BoardPageTest, CursorThatIsNoPlainWholeNumberFailsBeforeAnythingIsWritten) {
  Insert(Filler(1));
  for (const char* cursor : {"abc", "0", "-30", "+30", " 30", "30 ", "3.5", "1e2", "2147483648",
                             "99999999999999999999", "\xef\xbc\x93\xef\xbc\x90"}) {
    const Written page = Render(cursor);
    EXPECT_EQ(page.bad_input, "頁次不正確: The page number is not valid.") << cursor;
    EXPECT_TRUE(page.writes.empty()) << cursor;
  }
}

// Exactly thirty entries are one full page. A page count that rounded up too early, or a
// look-ahead off by one, would show a second page here.
TEST_F(BoardPageTest, ThirtyEntriesFillTheFirstPageWithoutBar) {
  for (int i = 1; i <= 30; ++i) Insert(Filler(i));
  expected::PageTextParts parts;
  parts.listing = FillerStarters(1, 30);
  parts.jump_list = expected::ExpectedJumpList({});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("30")), Page("30", expected::ExpectedCountLine("30", "1", "1"), parts));
}

// The 31st entry makes a second page, and the bar points to cursor 60, page 2. The jump list
// leaves out the page being shown, so it holds only that one link.
TEST_F(BoardPageTest, ThirtyFirstEntryInANewThreadGivesTheNextBarWithoutNotice) {
  for (int i = 1; i <= 31; ++i) Insert(Filler(i));
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedNextBar("60", "2", false);
  parts.listing = FillerStarters(1, 30);
  parts.jump_list = expected::ExpectedJumpList({{"60", "2"}});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("30")), Page("30", expected::ExpectedCountLine("31", "2", "1"), parts));
}

TEST_F(BoardPageTest, ThirtyFirstEntryInTheSameThreadGivesTheNoticeAndTheFirstImageForm) {
  for (int i = 1; i <= 30; ++i) Insert(Filler(i));
  Insert(Filler(31, /*reply_to_previous=*/true));
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedNextBar("60", "2", true);
  parts.listing = FillerStarters(1, 30);
  parts.notice = expected::ExpectedNotice("60");
  parts.jump_list = expected::ExpectedJumpList({{"60", "2"}});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("30")), Page("30", expected::ExpectedCountLine("31", "2", "1"), parts));

  // The next page begins inside that thread, in the table its opening tag starts.
  expected::PageTextParts next;
  next.bar = expected::ExpectedBackBar("30", "1");
  // The page starts with a reply whose starter is on the page before. No separator precedes it,
  // and its depth-1 colour is also the page's `depth_colour`.
  next.listing =
      expected::kInitialListingOfLaterPage + ExpectedReplyCard(FillerText(31), "#ffd2a4");
  next.depth_colour = "#ffd2a4";
  next.jump_list = expected::ExpectedJumpList({{"30", "1"}});
  next.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("60")), Page("60", expected::ExpectedCountLine("31", "2", "2"), next));
}

// The notice that the next page goes on with the thread: a longer key's
// thread is its whole root, not its first six characters.
TEST_F(BoardPageTest, TheNextPageContinuesTheThreadOnlyWhenItsFirstEntryIsInIt) {
  struct Case {
    const char* label;
    const char* zeros;
    bool reply;
  } cases[] = {
      {"six digits, a new thread", "", false}, {"six digits, a reply", "", true},
      {"one zero, a new thread", "0", false},  {"one zero, a reply", "0", true},
      {"two zeros, a new thread", "00", false}, {"two zeros, a reply", "00", true},
  };
  for (const Case& c : cases) {
    // The cases share one database and reuse IDs 1 to 31, so the rows of the previous case must go
    // first.
    db_.Run("DELETE FROM sort");
    for (int i = 1; i <= 30; ++i) Insert(Filler(i, false, "Amy", c.zeros));
    // With one zero, entries 30 and 31 have the keys "0100030" and "0100031". Their first six
    // characters are both "010003", so comparing only those would wrongly announce that the thread
    // goes on.
    Insert(Filler(31, c.reply, "Amy", c.zeros));
    expected::PageTextParts parts;
    parts.bar = expected::ExpectedNextBar("60", "2", c.reply);
    parts.listing = FillerStarters(1, 30);
    if (c.reply) parts.notice = expected::ExpectedNotice("60");
    parts.jump_list = expected::ExpectedJumpList({{"60", "2"}});
    parts.ranking = AmyRanking();
    EXPECT_EQ(Joined(Render("30")), Page("30", expected::ExpectedCountLine("31", "2", "1"), parts))
        << c.label;
  }
}

// Cursor 60 asks for positions 31 to 60, but only 31 to 45 exist. The page is short, and the bar
// offers only the way back.
TEST_F(BoardPageTest, FortyFiveEntriesSecondPage) {
  for (int i = 1; i <= 45; ++i) Insert(Filler(i));
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedBackBar("30", "1");
  parts.listing = expected::kInitialListingOfLaterPage + FillerStarters(31, 45);
  parts.jump_list = expected::ExpectedJumpList({{"30", "1"}});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("60")), Page("60", expected::ExpectedCountLine("45", "2", "2"), parts));
}

// Cursors need not be multiples of thirty. 45 shows entries 16 to 45 as page 45 / 30 = 1.5, and
// its neighbours are 15 (page 0.5) and 75 (page 2.5). The jump list still uses whole pages, and
// since none of them is the current one, all four appear.
TEST_F(BoardPageTest, HundredEntriesAtACursorBetweenPages) {
  for (int i = 1; i <= 100; ++i) Insert(Filler(i));
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedBackNextBar("15", "0.5", "75", "2.5", false);
  parts.listing = expected::kInitialListingOfLaterPage + FillerStarters(16, 45);
  parts.jump_list =
      expected::ExpectedJumpList({{"30", "1"}, {"60", "2"}, {"90", "3"}, {"120", "4"}});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("45")),
            Page("45", expected::ExpectedCountLine("100", "4", "1.5"), parts));
}

// Cursor 90 skips 60 entries, and there are exactly 60, so the page is empty but valid. With fewer
// rows the same cursor is bad input, as the next test shows.
TEST_F(BoardPageTest, CursorJustPastTheLastEntryShowsAnEmptyLaterPage) {
  for (int i = 1; i <= 60; ++i) Insert(Filler(i));
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedBackBar("60", "2");
  parts.listing = expected::kInitialListingOfLaterPage;
  parts.jump_list = expected::ExpectedJumpList({{"30", "1"}, {"60", "2"}});
  parts.ranking = AmyRanking();
  EXPECT_EQ(Joined(Render("90")), Page("90", expected::ExpectedCountLine("60", "2", "3"), parts));
}

// Cursor 90 would skip 60 of only 45 entries. The number is well formed, so the head is already
// written when the page finds there is nothing at that place; hence one write instead of none.
TEST_F(BoardPageTest, CursorBeyondTheTableWritesOnlyTheHead) {
  for (int i = 1; i <= 45; ++i) Insert(Filler(i));
  const Written page = Render("90");
  EXPECT_EQ(page.bad_input, "留言版沒有這一頁: There is no such page of the board.");
  ASSERT_EQ(page.writes.size(), 1u);
  EXPECT_EQ(page.writes[0], expected::ExpectedHead("90"));

  // The largest accepted cursor must end in the same message, so computing with it must not
  // overflow into a valid position.
  const Written largest = Render("2147483647");
  EXPECT_EQ(largest.bad_input, "留言版沒有這一頁: There is no such page of the board.");
  EXPECT_EQ(largest.writes, std::vector<std::string>{expected::ExpectedHead("2147483647")});
}

// All posters have the same `exper`, so only the name can settle their order in the ranking. The
// listing also stops at thirty, but because of the page size, not the ranking limit.
TEST_F(BoardPageTest, RankingStopsAtThirtyNamesWhileTheCountLineCountsEveryEntry) {
  // 35 posters with one entry each; their names sort in entry order.
  std::string ranking;
  std::string listing;
  for (int i = 1; i <= 35; ++i) {
    const std::string name = "poster" + Padded(i);
    Insert(Filler(i, false, name));
    if (i <= 30) {
      ranking += expected::ExpectedRankingLine("0", name, "1");
      if (i > 1) listing += ExpectedSeparator("");
      listing += ExpectedStarterCard(FillerText(i, name));
    }
  }
  expected::PageTextParts parts;
  parts.bar = expected::ExpectedNextBar("60", "2", false);
  parts.listing = listing;
  parts.jump_list = expected::ExpectedJumpList({{"60", "2"}});
  parts.ranking = ranking;
  const Written page = Render("30");
  ASSERT_EQ(page.writes.size(), 2u);
  EXPECT_EQ(Joined(page), Page("30", expected::ExpectedCountLine("35", "2", "1"), parts));
}

// ---- one full first page -----------------------------------------------------

// The posters of the full page, and how the cards show them.
struct Poster {
  // The first four fields are the stored values; those below are what the cards must show for
  // them. The constants are filled by position.
  std::string name, mail;
  std::int64_t exper;
  std::optional<std::int64_t> icq;
  // `mail_target` and `mail_attr` carry their own quotes and can differ for the same address, as
  // kMarkup shows. Across the posters, `exper` 7 gives level 0, 10 gives 1, 11 and 20 give 2, and
  // 99 gives 10.
  std::string shown_name, mail_target, mail_attr, level;
  // The last digit of `exper` for each poster here: 99 gives 9, 20 gives 0, 7 gives 7.
  int stars;
  std::string icq_cell;
};

// A javascript: address gives an empty link target, while the mail attribute keeps the address
// with its quotes escaped. The name has to come out escaped as well.
const Poster kMarkup{R"(A&B <i>"x"</i>)",
                     R"(javascript:alert("x"))",
                     99,
                     123456789,
                     "A&amp;B &lt;i&gt;&quot;x&quot;&lt;/i&gt;",
                     "\"\"",
                     "\"javascript:alert(&quot;x&quot;)\"",
                     "10",
                     9,
                     expected::ExpectedIcqLink("123456789")};
const Poster kAmy{"Amy",
                  "amy@example.com",
                  20,
                  std::nullopt,
                  "Amy",
                  "\"amy@example.com\"",
                  "\"amy@example.com\"",
                  "2",
                  0,
                  expected::kSmile};
// Differs from kAmy only in the case of the name, and must still get a ranking line of its own.
// Its address already starts with mailto: and is expected unchanged.
const Poster kLowerAmy{"amy",
                       "mailto:amy2@example.com",
                       11,
                       std::nullopt,
                       "amy",
                       "\"mailto:amy2@example.com\"",
                       "\"mailto:amy2@example.com\"",
                       "2",
                       1,
                       expected::kSmile};
const Poster kBob{"Bob",  "",     10,  5551234, "Bob",
                  "\"\"", "\"\"", "1", 0,       expected::ExpectedIcqLink("5551234")};
const Poster kCat{"Cat",
                  "http://cat.example/?a=1&b=2",
                  7,
                  std::nullopt,
                  "Cat",
                  "\"http://cat.example/?a=1&amp;b=2\"",
                  "\"http://cat.example/?a=1&amp;b=2\"",
                  "0",
                  7,
                  expected::kSmile};
const Poster kDan{"Dan",
                  "dan@example.com",
                  0,
                  std::nullopt,
                  "Dan",
                  "\"dan@example.com\"",
                  "\"dan@example.com\"",
                  "0",
                  0,
                  expected::kSmile};

struct Topic {
  // `shown` is HTML-escaped and `in_link` is percent-encoded twice. "&" thus becomes "&amp;" in
  // the card but %2526 in the link, by way of %26.
  std::string raw, shown, in_link;
};
const Topic kQuoted{R"(Q & A "<one>")", "Q &amp; A &quot;&lt;one&gt;&quot;",
                    "Q%2520%2526%2520A%2520%2522%253Cone%253E%2522"};
const Topic kPlain{"Hello board", "Hello board", "Hello%2520board"};
// Non-ASCII text is encoded byte by byte from its UTF-8 form, so each of these characters gives
// three groups. The colon is ASCII and gives only %253A.
const Topic kChinese{"回應:問題", "回應:問題",
                     "%25E5%259B%259E%25E6%2587%2589%253A%25E5%2595%258F%25E9%25A1%258C"};

// A row of the full page, in thread order, with what its card must carry.
struct PageRow {
  std::int64_t id;
  std::string order1;
  std::int64_t order2;
  const Poster* poster;
  const Topic* topic;
  // Equals the colour of the card listed just before: the second thread follows a card in
  // "#b39966", the third one in "#ccffcc".
  const char* separator;  // the separator colour before a starter; nullptr: none
  // Depends on depth alone, up to a limit: depths 13 and 14 share "#b39966". Starters leave it
  // empty, and it isn't read for them.
  const char* colour;     // a reply card's colour
};

const char* const kNone = nullptr;

// Thread 999997: a chain of replies 14 deep. Thread 999998: a reply to a
// reply. Thread 999999: eleven direct replies, the eleventh (number 10)
// listed after the second. IDs follow arrival: 999999 came first.
const std::vector<PageRow> kFullPage = {
    {16, "999997", 0, &kDan, &kPlain, kNone, ""},
    {17, "999997-0", 1, &kAmy, &kPlain, kNone, "#ffd2a4"},
    {18, "999997-0-0", 2, &kCat, &kPlain, kNone, "#ccffcc"},
    {19, "999997-0-0-0", 3, &kBob, &kPlain, kNone, "#ffccff"},
    {20, "999997-0-0-0-0", 4, &kLowerAmy, &kPlain, kNone, "#ffffcc"},
    {21, "999997-0-0-0-0-0", 5, &kMarkup, &kPlain, kNone, "#ccffff"},
    {22, "999997-0-0-0-0-0-0", 6, &kDan, &kPlain, kNone, "#cccccc"},
    {23, "999997-0-0-0-0-0-0-0", 7, &kAmy, &kPlain, kNone, "#4891EA"},
    {24, "999997-0-0-0-0-0-0-0-0", 8, &kCat, &kPlain, kNone, "#8891EA"},
    {25, "999997-0-0-0-0-0-0-0-0-0", 9, &kBob, &kPlain, kNone, "#c891EA"},
    {26, "999997-0-0-0-0-0-0-0-0-0-0", 10, &kLowerAmy, &kPlain, kNone, "#f891EA"},
    {27, "999997-0-0-0-0-0-0-0-0-0-0-0", 11, &kMarkup, &kPlain, kNone, "#339966"},
    {28, "999997-0-0-0-0-0-0-0-0-0-0-0-0", 12, &kDan, &kPlain, kNone, "#739966"},
    {29, "999997-0-0-0-0-0-0-0-0-0-0-0-0-0", 13, &kAmy, &kPlain, kNone, "#b39966"},
    {30, "999997-0-0-0-0-0-0-0-0-0-0-0-0-0-0", 14, &kCat, &kPlain, kNone, "#b39966"},
    {13, "999998", 0, &kMarkup, &kQuoted, "#b39966", ""},
    {14, "999998-0", 1, &kBob, &kQuoted, kNone, "#ffd2a4"},
    {15, "999998-0-0", 2, &kLowerAmy, &kQuoted, kNone, "#ccffcc"},
    {1, "999999", 0, &kAmy, &kChinese, "#ccffcc", ""},
    {2, "999999-0", 1, &kCat, &kChinese, kNone, "#ffd2a4"},
    {3, "999999-1", 1, &kDan, &kChinese, kNone, "#ffd2a4"},
    {12, "999999-10", 1, &kMarkup, &kChinese, kNone, "#ffd2a4"},
    {4, "999999-2", 1, &kBob, &kChinese, kNone, "#ffd2a4"},
    {5, "999999-3", 1, &kAmy, &kChinese, kNone, "#ffd2a4"},
    {6, "999999-4", 1, &kLowerAmy, &kChinese, kNone, "#ffd2a4"},
    {7, "999999-5", 1, &kCat, &kChinese, kNone, "#ffd2a4"},
    {8, "999999-6", 1, &kDan, &kChinese, kNone, "#ffd2a4"},
    {9, "999999-7", 1, &kBob, &kChinese, kNone, "#ffd2a4"},
    {10, "999999-8", 1, &kAmy, &kChinese, kNone, "#ffd2a4"},
    {11, "999999-9", 1, &kMarkup, &kChinese, kNone, "#ffd2a4"},
};

// Pads the day by hand. IDs here run from 1 to 30, so each gives a valid day in March.
std::string AddDate(std::int64_t id) {
  return "2004-03-" + std::string(id < 10 ? "0" : "") + std::to_string(id) + " 10:20:30";
}
std::string Message(std::int64_t id) {
  // Mixes a real tag, escaped markup and bare characters. The same text is expected on the card,
  // so a message must pass through exactly as stored, unlike names and topics.
  return "line " + std::to_string(id) + "<br>\nsays &lt;b&gt; & \"so\"";
}

TEST_F(BoardPageTest, FullFirstPageByteForByte) {
  std::vector<PageRow> by_arrival = kFullPage;
  // Inserting by ID makes the storage order differ from the thread order, so the test fails if the
  // page lists rows as they arrived instead of by key.
  std::sort(by_arrival.begin(), by_arrival.end(),
            [](const PageRow& a, const PageRow& b) { return a.id < b.id; });
  for (const PageRow& r : by_arrival) {
    // Replies are stored with "ASP" as their `line`, while every expected card below is given the
    // starters' value.
    Insert({r.id, r.poster->name, r.poster->mail, r.topic->raw, Message(r.id), r.order1, r.order2,
            0, AddDate(r.id), r.order2 == 0 ? "隨便聊聊" : "ASP", r.poster->exper,
            r.order2 == 0 ? "還在學習" : "<SQL>", r.poster->icq});
  }

  std::string listing;
  for (const PageRow& r : kFullPage) {
    CardText t;
    t.line = "隨便聊聊";
    t.topic = r.topic->shown;
    t.adddate = AddDate(r.id);
    t.mail_target = r.poster->mail_target;
    t.name = r.poster->shown_name;
    t.level = r.poster->level;
    t.stars = r.poster->stars;
    t.icq_cell = r.poster->icq_cell;
    t.pro = r.order2 == 0 ? "還在學習" : "&lt;SQL&gt;";
    t.exper = std::to_string(r.poster->exper);
    t.message = Message(r.id);
    t.topic_in_link = r.topic->in_link;
    t.id_in_link = std::to_string(r.id);
    t.name_attr = "\"" + r.poster->shown_name + "\"";
    t.mail_attr = r.poster->mail_attr;
    // Compares pointers, not text: only a null separator means that no separator is expected.
    if (r.separator != kNone) listing += ExpectedSeparator(r.separator);
    listing += r.order2 == 0 ? ExpectedStarterCard(t) : ExpectedReplyCard(t, r.colour);
  }
  expected::PageTextParts parts;
  parts.listing = listing;
  // The last card listed is a depth-1 reply, and this is its colour.
  parts.depth_colour = "#ffd2a4";
  parts.jump_list = expected::ExpectedJumpList({});
  // One line for each name, however many entries it has, from the highest `exper` to the lowest:
  // 99, 20, 11, 10, 7, 0. The name is escaped here as on the cards.
  parts.ranking = expected::ExpectedRankingLine("10", kMarkup.shown_name, "99") +
                  expected::ExpectedRankingLine("2", "Amy", "20") +
                  expected::ExpectedRankingLine("2", "amy", "11") +
                  expected::ExpectedRankingLine("1", "Bob", "10") +
                  expected::ExpectedRankingLine("0", "Cat", "7") +
                  expected::ExpectedRankingLine("0", "Dan", "0");

  const Written page = Render("30");
  ASSERT_FALSE(page.bad_input);
  ASSERT_EQ(page.writes.size(), 2u);
  EXPECT_EQ(page.writes[0], expected::ExpectedHead("30"));
  EXPECT_EQ(page.writes[1], expected::ExpectedCountLine("30", "1", "1") +
                                expected::ExpectedPageText(parts) + expected::kFooter);
}

// ---- keys other tools wrote ----------------------------------------------------

class StrayKeyTest : public ::testing::TestWithParam<db::Dialect> {};

// A row whose ORDER1 is not one of the board's keys is shown where its key
// sorts and never stops a new thread: that takes its key from the smallest
// key of the board's making (or the first key, when there is none).
TEST_P(StrayKeyTest, ANewThreadIsSavedAndTheStrayEntryShownWhereItSorts) {
  struct Row {
    std::optional<std::string> order1;  // nullopt: NULL
    const char* topic;
  };
  struct Case {
    const char* label;
    std::vector<Row> rows;
    // One below the smallest valid key, so the new thread sorts first among valid ones: "999990"
    // gives "999989". Below "100000" a leading zero is added and counting restarts, giving
    // "0999999", which as text still sorts before "100000".
    const char* key;                  // the new thread's
    // The order is by text: "abc" comes after the digits and "12" after "100000", while "1000000"
    // comes before "999989" despite being the larger number. A NULL key is listed first.
    std::vector<std::string> listed;  // topics in the page's order
  };
  const Row older{"999990", "older thread"};
  const auto stray = [](std::optional<std::string> order1) { return Row{order1, "stray entry"}; };
  const std::vector<std::string> stray_first{"stray entry", "new thread", "older thread"};
  const Case cases[] = {
      {"null", {older, stray(std::nullopt)}, "999989", stray_first},
      {"empty", {older, stray("")}, "999989", stray_first},
      {"letters", {older, stray("abc")}, "999989", {"new thread", "older thread", "stray entry"}},
      {"two digits", {older, stray("12")}, "999989", stray_first},
      {"a negative number", {older, stray("-1")}, "999989", stray_first},
      {"a leading blank", {older, stray(" 99999")}, "999989", stray_first},
      {"leading zeros, five digits", {older, stray("000123")}, "999989", stray_first},
      {"seven digits", {older, stray("1000000")}, "999989", stray_first},
      {"more zeros than a key has", {older, stray(std::string(27, '0') + "100000")}, "999989",
       stray_first},
      {"a stray entry alone", {stray("abc")}, "999999", {"new thread", "stray entry"}},
      {"100000 the smallest",
       {stray("12"), {"100000", "older thread"}},
       "0999999",
       {"new thread", "older thread", "stray entry"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own database on the engine under test, so no key from an earlier case can
    // affect the one chosen here.
    store::testing::TestDatabase board(GetParam());
    for (const Row& row : c.rows) {
      board.Run(
          "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
          "VALUES ('cy', 'c@x', ?, 'm', ?, 0, 0, 'ASP', 1, 'SQL')",
          {Value(row.topic), row.order1 ? Value(*row.order1) : Value::Null()});
    }
    store::PostedEntry entry;
    entry.name = "ann";
    entry.mail = "a@x";
    entry.topic = "new thread";
    entry.message = "m";
    const store::SaveOutcome outcome = store::SaveEntry(board.connect_string(), entry);
    // The checks don't abort the loop, so one bad case doesn't hide the others; the label tells
    // which one failed.
    EXPECT_FALSE(outcome.failure) << c.label;
    // The result text holds just one row, so this also proves that the thread was saved once and
    // as a starter, with depth 0.
    EXPECT_EQ(board.Select("SELECT ORDER1, ORDER2 FROM sort WHERE TOPIC = 'new thread'"),
              std::string(c.key) + "|0\n")
        << c.label;

    const std::string page = Joined(RenderBoard(board.connect_string(), "30"));
    std::vector<std::pair<std::size_t, std::string>> shown;
    // The listing order is read from where each topic first occurs in the page text, so the topics
    // within a case must differ and none may contain another.
    for (const Row& row : c.rows) shown.emplace_back(page.find(row.topic), row.topic);
    shown.emplace_back(page.find("new thread"), "new thread");
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> listed;
    for (const auto& [at, topic] : shown) {
      // A topic that isn't on the page has no position and is left out, so a missing entry fails
      // the comparison as a shorter list.
      if (at != std::string::npos) listed.push_back(topic);
    }
    EXPECT_EQ(listed, c.listed) << c.label;
  }
}

// Runs every case on each engine in kEngines, since engines can differ in how they sort NULL and
// text keys.
INSTANTIATE_TEST_SUITE_P(Engines, StrayKeyTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::component
