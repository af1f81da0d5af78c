/*
 * Pins down the feed's exact bytes, its ids and its dates. One test compares a whole document, so
 * a change of order, line break or escaping fails it; the others look for fragments where only the
 * dates or the absence of entries matter. Tests that expect local times set the time zone
 * themselves before building a feed.
 */
#include "pages/atom_feed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace vorel::pages {
namespace {

// Fills the fields the feed reads and leaves the rest of the row at its defaults. The date is
// passed as raw text, so a test can give one that can't be read.
store::MessageRow Entry(std::int64_t id, std::string name, std::string topic, std::string message,
                        std::string adddate) {
  store::MessageRow row;
  row.id = Value(id);
  row.name = Value(std::move(name));
  row.topic = Value(std::move(topic));
  row.message = Value(std::move(message));
  row.adddate = Value(std::move(adddate));
  return row;
}

TEST(FeedEntryUrnTest, IsAVersion8UuidOfTheStampAndTheId) {
  struct Case {
    std::int64_t stamp, id;
    const char* expected;
  };
  // The third row shows the stamp's last digit, F, left out of 8cde. The last row sets every bit
  // of the stamp and the largest ID: the version digit 8 and the variant still stand, giving 8fff
  // and bfff, and the ID loses its bit 62.
  const Case cases[] = {
      {0, 0, "urn:uuid:00000000-0000-8000-8000-000000000000"},
      {0, 7, "urn:uuid:00000000-0000-8000-8000-000000000007"},
      {0x0123456789ABCDEF, 1, "urn:uuid:01234567-89ab-8cde-8000-000000000001"},
      {-1, 0x7FFFFFFFFFFFFFFF, "urn:uuid:ffffffff-ffff-8fff-bfff-ffffffffffff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FeedEntryUrn(c.stamp, c.id), c.expected) << c.stamp << " " << c.id;
  }
}

TEST(AtomFeedTest, ListsTheEntriesGivenWithTheirTextEscapedOnce) {
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  // In the POSIX form of the zone set above, CST-8 lies eight hours ahead of UTC, which is why the
  // expected times end in +08:00.
  FeedInput input;
  // The lowest stamp that shows in an id: 0x10 shifted right by four is 1, hence the group 8001.
  input.board_stamp = 0x10;
  // The first entry carries characters that need escaping, among them an &amp; already in its
  // markup, which must come out as &amp;amp;. The second has an empty name and an unreadable date,
  // so it is expected without an author and with the first entry's time.
  input.entries = {
      Entry(12, "Kim & <Lee>", "a \"topic\"", "one<br>two &amp; three", "2026-03-01 14:05:09"),
      Entry(3, "", "留言", "hi", "not a date")};
  // ID 12 appears as hexadecimal c at the end of its URN but as decimal 12 in its link.
  const std::string expected =
      std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") +
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n" +
      "<title type=\"text\">ZENTAK 留言版</title>\n" +
      "<id>urn:uuid:00000000-0000-8001-8000-000000000000</id>\n" +
      "<updated>2026-03-01T14:05:09+08:00</updated>\n" +
      "<author><name>ZENTAK 留言版</name></author>\n" +
      "<link rel=\"self\" type=\"application/atom+xml\" href=\"/feed.atom\"/>\n" +
      "<link rel=\"alternate\" type=\"text/html\" href=\"/sort.asp\"/>\n" +
      "<link rel=\"search\" type=\"application/opensearchdescription+xml\" "
      "href=\"/opensearch.xml\"/>\n" +
      "<generator>vorel</generator>\n" +
      "<entry>\n<id>urn:uuid:00000000-0000-8001-8000-00000000000c</id>\n" +
      "<title type=\"text\">a &quot;topic&quot;</title>\n" +
      "<updated>2026-03-01T14:05:09+08:00</updated>\n" +
      "<link rel=\"alternate\" type=\"text/html\" href=\"/sortthread.asp?id=12#e12\"/>\n" +
      "<author><name>Kim &amp; &lt;Lee&gt;</name></author>\n" +
      "<content type=\"html\">one&lt;br&gt;two &amp;amp; three</content>\n</entry>\n" +
      "<entry>\n<id>urn:uuid:00000000-0000-8001-8000-000000000003</id>\n" +
      "<title type=\"text\">留言</title>\n" + "<updated>2026-03-01T14:05:09+08:00</updated>\n" +
      "<link rel=\"alternate\" type=\"text/html\" href=\"/sortthread.asp?id=3#e3\"/>\n" +
      "<content type=\"html\">hi</content>\n</entry>\n" + "</feed>\n";
  EXPECT_EQ(AtomFeed(input), expected);

  // With the search turned off the feed names none.
  input.links_search = false;
  const std::string search_link =
      "<link rel=\"search\" type=\"application/opensearchdescription+xml\" "
      "href=\"/opensearch.xml\"/>\n";
  std::string without = expected;
  // The text must be found: with no match, erase would get npos as its position and throw
  // std::out_of_range.
  without.erase(without.find(search_link), search_link.size());
  EXPECT_EQ(AtomFeed(input), without);
}

// Another tool's ADDDATE: a form the board reads elsewhere (mdb-export's)
// is read; other text dates no entry by itself: the feed has the date of its
// newest entry that has one, an entry without one the feed's; with none at
// all, the feed's date of no entry.
TEST(AtomFeedTest, AnEntryWithoutADateTheBoardReadsHasTheFeedsDate) {
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  // newest and older are the ADDDATE texts put in; the last three members are the times expected
  // in the feed's head and in each entry. In the third row the newest date has a T and no seconds,
  // which isn't read, so the older entry's date serves all three places.
  const struct {
    const char* label;
    const char* newest;
    const char* older;
    const char* feed;
    const char* newest_entry;
    const char* older_entry;
  } cases[] = {
      {"both in the table's form", "2026-03-02 10:00:00", "2026-03-01 14:05:09",
       "2026-03-02T10:00:00+08:00", "2026-03-02T10:00:00+08:00", "2026-03-01T14:05:09+08:00"},
      {"mdb-export's form", "03/02/26 10:00:00", "03/01/2026 14:05:09",
       "2026-03-02T10:00:00+08:00", "2026-03-02T10:00:00+08:00", "2026-03-01T14:05:09+08:00"},
      {"the newest without a date", "2026-03-02T10:00", "2026-03-01 14:05:09",
       "2026-03-01T14:05:09+08:00", "2026-03-01T14:05:09+08:00", "2026-03-01T14:05:09+08:00"},
      {"the older without a date", "2026-03-02 10:00:00", "", "2026-03-02T10:00:00+08:00",
       "2026-03-02T10:00:00+08:00", "2026-03-02T10:00:00+08:00"},
      {"neither with a date", "yesterday", "", "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z",
       "1970-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    FeedInput input;
    input.entries = {Entry(2, "a", "t", "m", c.newest), Entry(1, "b", "t", "m", c.older)};
    const std::string feed = AtomFeed(input);
    // The document is cut into head, newest entry and older entry, so that a right date in the
    // wrong part can't satisfy a check. Searching from one past the first match finds the second
    // entry.
    const std::size_t head_end = feed.find("<entry>");
    const std::size_t second = feed.find("<entry>", head_end + 1);
    EXPECT_NE(feed.substr(0, head_end).find(std::string("<updated>") + c.feed + "</updated>"),
              std::string::npos)
        << c.label << feed;
    EXPECT_NE(feed.substr(head_end, second - head_end)
                  .find(std::string("<updated>") + c.newest_entry + "</updated>"),
              std::string::npos)
        << c.label << feed;
    EXPECT_NE(feed.substr(second).find(std::string("<updated>") + c.older_entry + "</updated>"),
              std::string::npos)
        << c.label << feed;
  }
}

TEST(AtomFeedTest, AnEmptyBoardHasAFeedOfNoEntriesDatedAtTheEpoch) {
  // The default input has no entries, so the date is the fixed one in UTC and the test needs no
  // time zone set.
  const std::string feed = AtomFeed({});
  EXPECT_NE(feed.find("<updated>1970-01-01T00:00:00Z</updated>"), std::string::npos) << feed;
  EXPECT_EQ(feed.find("<entry>"), std::string::npos) << feed;
  EXPECT_TRUE(feed.ends_with("</feed>\n")) << feed;
}

}  // namespace
}  // namespace vorel::pages
