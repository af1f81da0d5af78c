/*
 * Sends hidden rows through the real card step and compares the HTML with a card built by the
 * shared test helpers, then checks the untouched fields on the row itself. Entry makes a row full
 * of recognisable values, and HiddenText says what may still be seen of it.
 */
#include "pages/hidden_card.h"

#include <gtest/gtest.h>

#include "pages/message_card.h"
#include "pages/testing/expected_board_text.h"

namespace vorel::pages {
namespace {

using testing::CardText;

const ReplyCardSettings kReplyCard{"ZENTAK", "webmaster@example.com"};
// Typed out again instead of using kHiddenPlaceholder, so that a changed wording in the header
// fails here. The encoded form below has to change with it.
const std::string kPlaceholder = "（此留言已由版主隱藏）";
// URL-encoded twice, as every topic in a reply link (the script decodes once).
const std::string kPlaceholderInLink =
    "%25EF%25BC%2588%25E6%25AD%25A4%25E7%2595%2599%25E8%25A8%2580%25E5%25B7%25B2%25E7%2594%25B1%"
    "25E7%2589%2588%25E4%25B8%25BB%25E9%259A%25B1%25E8%2597%258F%25EF%25BC%2589";

// The name, addresses, message and links all differ from the placeholder, so any that stayed in a
// hidden card would break the comparison. Only depth 0 gets an order1 without a suffix.
store::MessageRow Entry(std::int64_t order2) {
  store::MessageRow row;
  row.id = Value(std::int64_t{7});
  row.name = Value("Spammer");
  row.mail = Value("spam@example.com");
  row.topic = Value("Buy now");
  row.message = Value("http://spam.example<br>\nwww.spam.example");
  row.order1 = Value(order2 == 0 ? "999999" : "999999-0");
  row.order2 = Value(order2);
  row.order3 = Value(std::int64_t{2});
  row.adddate = Value("2004-05-06 07:08:09");
  row.line = Value("www.spam.example");
  row.exper = Value(std::int64_t{12});
  row.pro = Value("http://spam.example");
  row.icq = Value(std::int64_t{123456});
  return row;
}

// The card of a hidden entry: what it showed of the poster is gone, its
// date, count, level and reply link stay.
CardText HiddenText() {
  // Level 2 and two stars are what the count of 12 gives; exper is kept, so they stay. The name
  // and mail are null by then and leave empty quoted attributes, and a null ICQ number gives the
  // smile image instead of a link.
  CardText c;
  c.topic = kPlaceholder;
  c.adddate = "2004-05-06 07:08:09";
  c.mail_target = "\"\"";
  c.level = "2";
  c.stars = 2;
  c.icq_cell = testing::kSmile;
  c.exper = "12";
  c.message = kPlaceholder;
  c.topic_in_link = kPlaceholderInLink;
  c.id_in_link = "7";
  c.name_attr = "\"\"";
  c.mail_attr = "\"\"";
  return c;
}

// Each card gets a fresh CardState, so each is the first row of its listing and no thread
// separator comes before it. The reply has depth 2, whose colour is the table's second, #ccffcc.
TEST(HiddenCardTest, AStarterAndAReplyShowThePlaceholderInTheirPlace) {
  CardState starter;
  AppendCard(HiddenCardRow(Entry(0)), kReplyCard, starter);
  EXPECT_EQ(starter.listing, testing::ExpectedStarterCard(HiddenText()));

  CardState reply;
  AppendCard(HiddenCardRow(Entry(2)), kReplyCard, reply);
  EXPECT_EQ(reply.listing, testing::ExpectedReplyCard(HiddenText(), "#ccffcc"));
  EXPECT_EQ(reply.depth_colour, "#ccffcc") << "the thread's colours go on as before";
}

// The values are compared through their text, one pair after another: the copy must still lead to
// the same entry, thread position and date.
TEST(HiddenCardTest, KeysAndCountsStay) {
  const store::MessageRow row = Entry(1);
  const store::MessageRow hidden = HiddenCardRow(row);
  for (const auto& [kept, original] : {std::pair{hidden.id, row.id},
                                       {hidden.order1, row.order1},
                                       {hidden.order2, row.order2},
                                       {hidden.order3, row.order3},
                                       {hidden.adddate, row.adddate},
                                       {hidden.exper, row.exper}}) {
    EXPECT_EQ(kept.ToText(), original.ToText());
  }
}

}  // namespace
}  // namespace vorel::pages
