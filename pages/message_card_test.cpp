/*
 * Checks AppendCard by exact text: rows go through it in order, and the listing must equal text
 * joined by the expected-text builders. Starter() pairs with StarterText() and Reply() with
 * ReplyText(), so a test changes one row field together with the text field that shows it and
 * leaves the rest alone. Listing, colour and counter carry over from row to row, which is why
 * separate cases start from a fresh CardState. DepthColour is also checked by itself, outside the
 * cards.
 */
#include "pages/message_card.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "pages/depth_colour.h"
#include "pages/testing/expected_board_text.h"

namespace vorel::pages {
namespace {

using testing::CardText;
using testing::ExpectedIcqLink;
using testing::ExpectedReplyCard;
using testing::ExpectedSeparator;
using testing::ExpectedStarterCard;
using testing::kSmile;

// Must equal kReplyAuthor and kReplyMail, the defaults of ExpectedReplyCard, or the reply tests
// fail.
const ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};

// A starter by Amy and how its card shows each field.
store::MessageRow Starter() {
  store::MessageRow row;
  row.id = Value(std::int64_t{7});
  row.name = Value("Amy");
  row.mail = Value("amy@example.com");
  row.topic = Value("Hello");
  row.message = Value("Hi<br>\nthere");
  row.order1 = Value("999999");
  // Depth 0 is what makes this row a starter.
  row.order2 = Value(std::int64_t{0});
  row.order3 = Value(std::int64_t{0});
  row.adddate = Value("2004-05-06 07:08:09");
  row.line = Value("ASP");
  // Below ten, so the card shows level 0 and seven stars.
  row.exper = Value(std::int64_t{7});
  row.pro = Value("SQL");
  row.icq = Value::Null();
  return row;
}

// Mirrors Starter() field by field, so a change in one needs the same change in the other. "Hello"
// and "7" read the same once URL-encoded.
CardText StarterText() {
  CardText text;
  text.line = "ASP";
  text.topic = "Hello";
  text.adddate = "2004-05-06 07:08:09";
  text.mail_target = "\"amy@example.com\"";
  text.name = "Amy";
  text.level = "0";
  text.stars = 7;
  text.icq_cell = kSmile;
  text.pro = "SQL";
  text.exper = "7";
  text.message = "Hi<br>\nthere";
  text.topic_in_link = "Hello";
  text.id_in_link = "7";
  text.name_attr = "\"Amy\"";
  text.mail_attr = "\"amy@example.com\"";
  return text;
}

// A depth of 0 would turn this into a starter again. The id of 8 makes the reply link differ from
// the starter's.
store::MessageRow Reply(std::int64_t depth) {
  store::MessageRow row = Starter();
  row.id = Value(std::int64_t{8});
  row.order1 = Value("999999-0");
  row.order2 = Value(depth);
  return row;
}

// Only the id differs from StarterText(); the starter-only fields may stay set because
// ExpectedReplyCard does not read them.
CardText ReplyText() {
  CardText text = StarterText();
  text.id_in_link = "8";
  return text;
}

// Returns the whole listing, including text that stood in `state` before the call. Tests that look
// at the state afterwards ignore the result.
std::string CardsOf(std::initializer_list<store::MessageRow> rows, CardState& state) {
  for (const store::MessageRow& row : rows) AppendCard(row, kReplyCard, state);
  return state.listing;
}

// The later page starts with text in its listing but a counter of 0, and still gets no separator:
// the counter decides, not an empty listing.
TEST(MessageCardTest, FirstEntryOfAPageIsAStarterWithoutSeparator) {
  CardState first_page;
  EXPECT_EQ(CardsOf({Starter()}, first_page), ExpectedStarterCard(StarterText()));
  EXPECT_EQ(first_page.row_counter, 1);
  EXPECT_EQ(first_page.depth_colour, "");

  CardState later_page;
  later_page.listing = testing::kInitialListingOfLaterPage;
  EXPECT_EQ(CardsOf({Starter()}, later_page),
            testing::kInitialListingOfLaterPage + ExpectedStarterCard(StarterText()));
}

TEST(MessageCardTest, TwoStartersInARowAreSeparatedWithAnEmptyColour) {
  CardState state;
  const std::string starter = ExpectedStarterCard(StarterText());
  EXPECT_EQ(CardsOf({Starter(), Starter()}, state), starter + ExpectedSeparator("") + starter);
  // Spells out the empty colour as literal text, independent of ExpectedSeparator.
  EXPECT_NE(state.listing.find("bgcolor=></td></tr></table><p></p>"), std::string::npos);
}

// Depths 1 and 2 set two colours in turn, and the separator takes the second. The new starter does
// not reset it, so depth 2's colour is still in the state after the fourth entry.
TEST(MessageCardTest, SeparatorCarriesTheColourOfTheThreadsLastReply) {
  CardState state;
  CardsOf({Starter(), Reply(1), Reply(2), Starter()}, state);
  EXPECT_EQ(state.listing, ExpectedStarterCard(StarterText()) +
                               ExpectedReplyCard(ReplyText(), "#ffd2a4") +
                               ExpectedReplyCard(ReplyText(), "#ccffcc") +
                               ExpectedSeparator("#ccffcc") + ExpectedStarterCard(StarterText()));
  EXPECT_EQ(state.depth_colour, "#ccffcc");
  EXPECT_EQ(state.row_counter, 4);
}

// Depth 14 has no colour of its own, so the card repeats depth 3's. Both runs begin with a reply,
// as a page does when a thread runs over from the page before.
TEST(MessageCardTest, DeepReplyKeepsTheColourBeforeIt) {
  CardState after_depth_three;
  CardsOf({Reply(3), Reply(14)}, after_depth_three);
  EXPECT_EQ(after_depth_three.listing,
            ExpectedReplyCard(ReplyText(), "#ffccff") + ExpectedReplyCard(ReplyText(), "#ffccff"));

  // With no colour before it, all twelve colour places stay empty.
  CardState alone;
  CardsOf({Reply(14)}, alone);
  EXPECT_EQ(alone.listing, ExpectedReplyCard(ReplyText(), ""));
  EXPECT_NE(alone.listing.find("bgcolor= valign=middle>"), std::string::npos);
}

// Null is not treated as depth 0: the card stays a reply card in depth 5's colour, yet the entry
// is counted.
TEST(MessageCardTest, NullDepthIsAReplyCardWithoutSeparatorAndKeepsTheColour) {
  store::MessageRow no_depth = Reply(1);
  no_depth.order2 = Value::Null();
  CardState state;
  CardsOf({Reply(5), no_depth}, state);
  EXPECT_EQ(state.listing,
            ExpectedReplyCard(ReplyText(), "#ccffff") + ExpectedReplyCard(ReplyText(), "#ccffff"));
  EXPECT_EQ(state.row_counter, 2);
}

TEST(DepthColourTest, ThirteenColoursByDepthAndNoneOtherwise) {
  const char* const colours[] = {"#ffd2a4", "#ccffcc", "#ffccff", "#ffffcc", "#ccffff",
                                 "#cccccc", "#4891EA", "#8891EA", "#c891EA", "#f891EA",
                                 "#339966", "#739966", "#b39966"};
  // Depths count from 1 and the array from 0, so depth 13 reads colours[12].
  for (std::int64_t depth = 1; depth <= 13; ++depth) {
    EXPECT_EQ(DepthColour(Value(depth)), colours[depth - 1]) << "depth " << depth;
  }
  EXPECT_EQ(DepthColour(Value("2")), "#ccffcc") << "depth as text";
  for (const Value& none : {Value(std::int64_t{0}), Value(std::int64_t{14}),
                            Value(std::int64_t{99}), Value(std::int64_t{-1}), Value::Null()}) {
    // Outside 1 to 13 the result is nullopt rather than an empty string, which lets a caller keep
    // the colour it has.
    EXPECT_EQ(DepthColour(none), std::nullopt) << none.ToText();
  }
}

// Counts below ten give level 0; from ten on, the level is the count divided by ten, rounded up:
// 10 gives 1, 11 gives 2, 99 gives 10. The stars are the last digit, so 20 shows none and 99 shows
// nine.
TEST(MessageCardTest, LevelAndStarsFollowTheEntryCount) {
  const struct {
    std::int64_t exper;
    const char* level;
    int stars;
  } cases[] = {{0, "0", 0}, {7, "0", 7}, {10, "1", 0}, {11, "2", 1}, {20, "2", 0}, {99, "10", 9}};
  for (const auto& c : cases) {
    store::MessageRow row = Starter();
    row.exper = Value(c.exper);
    CardText text = StarterText();
    text.exper = std::to_string(c.exper);
    text.level = c.level;
    text.stars = c.stars;
    CardState state;
    EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text)) << "EXPER " << c.exper;

    store::MessageRow reply = Reply(1);
    reply.exper = Value(c.exper);
    CardText reply_text = ReplyText();
    reply_text.exper = text.exper;
    reply_text.level = c.level;
    reply_text.stars = c.stars;
    CardState reply_state;
    EXPECT_EQ(CardsOf({reply}, reply_state), ExpectedReplyCard(reply_text, "#ffd2a4"))
        << "reply, EXPER " << c.exper;
  }
}

// A null count joins nothing where the count, the level's number and the
// stars stand, in both cards: the image is "LEVEL.gif", as the ranking line
// of the same row shows "level.gif".
TEST(MessageCardTest, NullCountWroteLevelZeroInTheCards) {
  store::MessageRow row = Starter();
  row.exper = Value::Null();
  CardText text = StarterText();
  text.exper = "";
  text.level = "";
  text.stars = 0;
  CardState state;
  EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text));

  store::MessageRow reply = Reply(2);
  reply.exper = Value::Null();
  CardText reply_text = ReplyText();
  reply_text.exper = "";
  reply_text.level = "";
  reply_text.stars = 0;
  CardState reply_state;
  EXPECT_EQ(CardsOf({reply}, reply_state), ExpectedReplyCard(reply_text, "#ccffcc"));
}

// The link holds the value in a quoted script string inside an href, so it is encoded twice: a
// quote becomes %27 and then %2527. The browser decodes the address once, which leaves %27 and
// keeps the quote from ending the string.
TEST(MessageCardTest, IcqCellIsTheSmileOrAnEncodedLink) {
  const struct {
    const char* label;
    Value icq;
    std::string cell;
  } cases[] = {
      {"null", Value::Null(), kSmile},
      {"empty text", Value(""), kSmile},
      {"number", Value(std::int64_t{12345678}), ExpectedIcqLink("12345678")},
      {"text with a quote", Value("1'); x('"), ExpectedIcqLink("1%2527%2529%253B%2520x%2528%2527")},
  };
  for (const auto& c : cases) {
    store::MessageRow row = Starter();
    row.icq = c.icq;
    CardText text = StarterText();
    text.icq_cell = c.cell;
    CardState state;
    EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text)) << c.label;
  }
}

// The topic is shown in two forms: HTML-escaped in its cell, where the apostrophe stays, and
// encoded twice in the link, where it becomes %2527. The message already holds entities and must
// not be escaped again.
TEST(MessageCardTest, InsertedTextIsEscapedAndTheMessageWrittenAsStored) {
  store::MessageRow row = Starter();
  row.name = Value("Tom \"T\" & <b>");
  row.topic = Value("Q & A \"<one>\" it's");
  row.line = Value("<i>ASP</i>");
  row.pro = Value("S&L");
  row.message = Value("&lt;b&gt;bold&lt;/b&gt;<br>\nnext & last");
  row.id = Value(std::int64_t{42});
  CardText text = StarterText();
  text.name = "Tom &quot;T&quot; &amp; &lt;b&gt;";
  text.name_attr = "\"Tom &quot;T&quot; &amp; &lt;b&gt;\"";
  text.topic = "Q &amp; A &quot;&lt;one&gt;&quot; it's";
  text.topic_in_link = "Q%2520%2526%2520A%2520%2522%253Cone%253E%2522%2520it%2527s";
  text.id_in_link = "42";
  text.line = "&lt;i&gt;ASP&lt;/i&gt;";
  text.pro = "S&amp;L";
  text.message = "&lt;b&gt;bold&lt;/b&gt;<br>\nnext & last";
  CardState state;
  EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text));
}

// A script address empties only the link target; the starter's hidden form field still carries it,
// escaped. The reply card has no such field, so only its target is checked.
TEST(MessageCardTest, AuthorLinkTargetIsTheMailAloneOrEmptyWhenItCouldRunScript) {
  const struct {
    const char* label;
    std::string mail;
    std::string target;
    std::string attr;
  } cases[] = {
      {"empty mail", "", "\"\"", "\"\""},
      {"plain address", "amy@example.com", "\"amy@example.com\"", "\"amy@example.com\""},
      {"script address", "javascript:alert(\"x\")", "\"\"", "\"javascript:alert(&quot;x&quot;)\""},
  };
  for (const auto& c : cases) {
    store::MessageRow row = Starter();
    row.mail = Value(c.mail);
    CardText text = StarterText();
    text.mail_target = c.target;
    text.mail_attr = c.attr;
    CardState state;
    EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text)) << c.label;

    store::MessageRow reply = Reply(1);
    reply.mail = Value(c.mail);
    CardText reply_text = ReplyText();
    reply_text.mail_target = c.target;
    CardState reply_state;
    EXPECT_EQ(CardsOf({reply}, reply_state), ExpectedReplyCard(reply_text, "#ffd2a4"))
        << "reply, " << c.label;
  }
}

TEST(MessageCardTest, NullFieldsAddNothing) {
  store::MessageRow row;
  // Stays out of the loop below, since a null depth would select the reply card.
  row.order2 = Value(std::int64_t{0});
  for (Value* field : {&row.id, &row.name, &row.mail, &row.topic, &row.message, &row.order1,
                       &row.order3, &row.adddate, &row.line, &row.exper, &row.pro, &row.icq}) {
    *field = Value::Null();
  }
  CardText text;
  // Attributes that bring their own quotes keep them around nothing.
  text.mail_target = "\"\"";
  text.icq_cell = kSmile;
  text.name_attr = "\"\"";
  text.mail_attr = "\"\"";
  CardState state;
  EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(text));
}

// The ampersand comes out bare, whereas one in a row's name is escaped.
TEST(MessageCardTest, ReplyCardWritesItsTwoSettingsUnchanged) {
  CardState state;
  AppendCard(Reply(2), ReplyCardSettings{"Board & Co", "a@b.example"}, state);
  EXPECT_EQ(state.listing, ExpectedReplyCard(ReplyText(), "#ccffcc", "Board & Co", "a@b.example"));
}

// The parts 5, 6, 7, 8 and 9 must be padded to two digits to match the text date in StarterText().
TEST(MessageCardTest, DateValueIsWrittenInItsStoredForm) {
  store::MessageRow row = Starter();
  row.adddate = Value(DateTime{2004, 5, 6, 7, 8, 9});
  CardState state;
  EXPECT_EQ(CardsOf({row}, state), ExpectedStarterCard(StarterText()));
}

}  // namespace
}  // namespace vorel::pages
