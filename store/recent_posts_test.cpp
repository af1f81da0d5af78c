/*
 * Checks the operator's listing and the board places against small test databases, once for each
 * engine, and the excerpts as a plain table of cases with no database. Listings are compared as
 * text, one line for each post, so a wrong order, a missing row and a wrong field all show in the
 * same comparison.
 */
#include "store/recent_posts.h"

#include <gtest/gtest.h>

#include "store/entry_origins.h"
#include "store/hidden_entries.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

// An address not kept leaves its field empty ("a@x||topic"), and "|hidden" is added only for
// hidden posts. The times are not part of the text.
std::string Summaries(const std::vector<PostSummary>& posts) {
  std::string out;
  for (const PostSummary& p : posts) {
    out += std::to_string(p.id) + "|" + p.name + "|" + p.mail + "|" + p.address + "|" + p.topic +
           "|" + p.message + (p.hidden ? "|hidden" : "") + "\n";
  }
  return out;
}

class RecentPostsTest : public ::testing::TestWithParam<db::Dialect> {};

TEST_P(RecentPostsTest, NewestFirstFilteredByAddressOrName) {
  testing::TestDatabase board(GetParam());
  db::Connection& db = board.connection();
  const std::int64_t a = board.Place("ann", "a@x", "999999", 0, 0, 1);
  const std::int64_t b = board.Place("bob", "b@x", "999998", 0, 0, 1);
  const std::int64_t c = board.Place("ann", "a@x", "999997", 0, 0, 2);
  RecordOrigin(db, a, {"192.0.2.1", std::nullopt, "", "", "", ""}, 100);
  RecordOrigin(db, b, {"2001:db8::2", std::nullopt, "", "", "", ""}, 101);
  HideEntries(db, {b}, "", {"kim", 200});
  const std::string ra = std::to_string(a) + "|ann|a@x|192.0.2.1|topic|message\n";
  const std::string rb = std::to_string(b) + "|bob|b@x|2001:db8::2|topic|message|hidden\n";
  // No origin was recorded for this entry, so its address is empty.
  const std::string rc = std::to_string(c) + "|ann|a@x||topic|message\n";

  EXPECT_EQ(Summaries(RecentPosts(db, {})), rc + rb + ra);
  EXPECT_EQ(Summaries(RecentPosts(db, {.last = 2})), rc + rb);
  EXPECT_EQ(Summaries(RecentPosts(db, {.last = 0})), "");
  EXPECT_EQ(Summaries(RecentPosts(db, {.address = "192.0.2.1"})), ra);
  EXPECT_EQ(Summaries(RecentPosts(db, {.name = "ann"})), rc + ra);
  // Each filter alone has a match, but no entry meets both: the filters narrow each other.
  EXPECT_EQ(Summaries(RecentPosts(db, {.address = "192.0.2.1", .name = "bob"})), "");
  // The name is bound as a value, so its quote ends nothing; the count on the next line shows the
  // table still has its three rows.
  EXPECT_EQ(Summaries(RecentPosts(db, {.name = "'; DROP TABLE sort; --"})), "");
  EXPECT_EQ(RecentPosts(db, {}).size(), 3u);
}

TEST_P(RecentPostsTest, AnEntrysPlaceIsHowManyTheListingShowsBeforeIt) {
  testing::TestDatabase board(GetParam());
  // The listing: keyless entries first (by ID), then by ORDER1 and ID.
  const std::int64_t second_thread = board.Place("ann", "a@x", "999998", 0, 0, 1);
  // Placed after the 999998 thread but with a higher key, so the order of IDs and the order on the
  // board differ.
  const std::int64_t first_thread = board.Place("bob", "b@x", "999999", 0, 1, 1);
  const std::int64_t reply = board.Place("cy", "c@x", "999999.5", 1, 0, 1);
  const std::int64_t twin = board.Place("dee", "d@x", "999998", 0, 0, 1);
  // The keyless entry has the highest ID yet comes before all the others, so the places below
  // start at 1, not 0.
  board.Run("INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1) VALUES ('e', 'e', 't', 'm', NULL)");
  const struct {
    const char* label;
    std::int64_t id;
    std::optional<std::int64_t> place;
  } cases[] = {
      {"after the keyless entry", second_thread, 1},
      {"same key, higher ID", twin, 2},
      {"next key", first_thread, 3},
      {"its reply", reply, 4},
      {"no such entry", 9999, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceOnBoard(board.connection(), c.id), c.place) << c.label;
}

// The limits count characters, not bytes: "第一行<br>\n第二行" cut at 5 keeps three characters, the one
// space made of the break and the newline, and "第". Cut at 4, "one two three" would end in a
// space, which is dropped before the "…". "&amp;" stays as stored, since only "<br>", "&lt;" and
// "&gt;" are undone.
TEST(MessageExcerptTest, IsPlainTextOnOneLine) {
  struct Case {
    const char* stored;
    std::size_t characters;
    const char* excerpt;
  } cases[] = {
      {"hello", 5, "hello"},
      {"hello!", 5, "hello…"},
      {"line one<br>\nline two", 40, "line one line two"},
      {"a &lt;b&gt; &amp; c", 40, "a <b> &amp; c"},
      {"  spaced \t out  ", 40, "spaced out"},
      {"one two three", 4, "one…"},
      {"第一行<br>\n第二行", 5, "第一行 第…"},
      {"第一行", 3, "第一行"},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageExcerpt(c.stored, c.characters), c.excerpt) << c.stored;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, RecentPostsTest, ::testing::ValuesIn(vorel::testing::kEngines),
                         vorel::testing::EngineName);

}  // namespace
}  // namespace vorel::store
