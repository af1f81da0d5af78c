/*
 * Drives SavePost through a fake request and response and a test database, and checks both sides
 * of each save: the rows stored and the writes, redirect and cookie sent back. The fixture's Post
 * builds a complete form, Save posts it and returns the response, and SaveInto does the same into
 * a response the test owns. Failure tests take a Dump before the save and expect the same Dump
 * after it, with only the close page's opening written. The last test checks the cookie's lifetime
 * against a fixed clock.
 */
#include "store/save_post.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "host/clock.h"
#include "host/db/database_error.h"
#include "host/page_errors.h"
#include "host/testing/fake_page.h"
#include "store/test_database.h"

namespace vorel::store {
namespace {

// The close page and the board's first page, as the save answers.
const std::string kOpening = "<html><body onload=\"javascript:window.close()\">";
const std::string kEnd = "</body></html>";
const std::string kBoardFirstPage = "sort.asp?nextrecord=30";

// A fixed moment, so the cookie's expiry can be compared exactly.
const DateTime kExpires{2031, 5, 6, 7, 8, 9};

using Form = std::map<std::string, std::string>;

class SavePostTest : public ::testing::Test {
 protected:
  // The entry form as a poster fills it, with `changes` over it.
  static Form Post(const Form& changes = {}) {
    Form form = {{"Name", "ann"},      {"E-Mail", "ann@example.com"},
                 {"icq", ""},          {"message", "hi"},
                 {"topic", "a topic"}, {"quest", "ASP"},
                 {"pro", "novice"},    {"replyid", ""},
                 {"windows", ""}};
    // A change replaces a default field or adds a new one; fields not named keep their defaults.
    for (const auto& [field, value] : changes) form[field] = value;
    return form;
  }

  vorel::testing::FakeResponse Save(const Form& form) {
    vorel::testing::FakeResponse response;
    SaveInto(form, response);
    return response;
  }

  // The caller owns the response, so it can still be examined when SavePost throws. Save would
  // lose it, since it returns the response only on success.
  void SaveInto(const Form& form, vorel::testing::FakeResponse& response) {
    vorel::testing::FakeRequest request;
    for (const auto& [field, value] : form) request.SetForm(field, value);
    SavePost(request, response, board_.connect_string(), SaveSettings{kExpires});
  }

  testing::TestDatabase board_;
};

TEST_F(SavePostTest, AFirstEntryIsStoredAsANewThreadAndClosesThePopUp) {
  // Quotes and SQL text must come back from the table unchanged, which holds because the name is
  // bound as a value and not pasted into the statement.
  const std::string name = "O'Hara \"Q\" '; drop table sort; --";
  const auto response = Save(Post({{"Name", name},
                                   {"E-Mail", "o@example.com"},
                                   {"topic", "What's <new>?"},
                                   {"message", "a<b>\r\nc & d"},
                                   {"quest", "ASP"},
                                   {"pro", "expert"}}));
  EXPECT_EQ(response.writes, (std::vector<std::string>{kOpening, kEnd}));
  EXPECT_EQ(response.body, kOpening + kEnd);
  EXPECT_EQ(response.redirect, "");
  // The keys are compared in the order they were set: Name, E-Mail, icq. An empty icq still sets
  // its key.
  EXPECT_EQ(response.cookie_keys,
            (std::vector<std::string>{"talven(Name)=" + name, "talven(E-Mail)=o@example.com",
                                      "talven(icq)="}));
  EXPECT_EQ(response.cookie_expires.at("talven"), kExpires);

  // Only the message is marked up: its angle brackets are escaped and the line break becomes <br>
  // and a newline, while "&" stays as it is. The topic keeps its brackets as typed. The empty ICQ
  // field is stored as NULL, not as empty text.
  EXPECT_EQ(board_.Lines("ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, "
                         "PRO, typeof(ICQ)"),
            "1|" + name + "|o@example.com|What's <new>?|a&lt;b&gt;<br>\nc & d|999999|0|0|ASP|1|" +
                "expert|null\n");
  // The date depends on when the test runs, so only its shape is checked.
  const std::string adddate = board_.Lines("ADDDATE");
  EXPECT_TRUE(std::regex_match(adddate, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n)")))
      << adddate;

  // A second thread takes the next lower key, 999998, and so lists first. Bob is another poster,
  // so the first row's count stays 1.
  Save(Post({{"Name", "bob"}}));
  EXPECT_EQ(board_.Lines("ORDER1, NAME, ORDER2, ORDER3, EXPER"),
            "999998|bob|0|0|1\n999999|" + name + "|0|0|1\n");
}

TEST_F(SavePostTest, AnIcqNumberIsStoredAsANumberAndKeptInTheCookieAsTyped) {
  // The leading zero tells the two copies apart: the cookie keeps the text, the table the number.
  const auto response = Save(Post({{"icq", "0123456789"}}));
  EXPECT_EQ(response.cookie_keys.back(), "talven(icq)=0123456789");
  EXPECT_EQ(board_.Lines("typeof(ICQ), ICQ"), "integer|123456789\n");
  // The largest signed 64-bit integer is still accepted; a 20-digit number is among the refused
  // forms further down.
  Save(Post({{"icq", "9223372036854775807"}}));
  EXPECT_EQ(board_.Lines("ICQ", "ID"), "123456789\n9223372036854775807\n");
}

TEST(SavePostExperienceTest, EachOfThePostersRowsRisesAndTheNewRowTakesTheLast) {
  struct Earlier {
    const char* name;
    const char* mail;
    const char* order1;
    std::int64_t exper;
  };
  struct Case {
    const char* label;
    std::vector<Earlier> earlier;  // placed in this order
    const char* after;             // NAME|MAIL|EXPER by ID, the new row last
  } cases[] = {
      {"three earlier entries holding 3",
       {{"ann", "a@x", "999999", 3}, {"ann", "a@x", "999999-0", 3}, {"ann", "a@x", "999998", 3}},
       "ann|a@x|4\nann|a@x|4\nann|a@x|4\nann|a@x|4\n"},
      {"different counts: the last in thread order gives the count",
       {{"ann", "a@x", "999995", 5}, {"ann", "a@x", "999990", 9}, {"ann", "a@x", "999992", 2}},
       "ann|a@x|6\nann|a@x|10\nann|a@x|3\nann|a@x|6\n"},
      {"the same name with another mail is another poster",
       {{"ann", "other@x", "999999", 5}, {"bob", "a@x", "999998", 5}},
       "ann|other@x|5\nbob|a@x|5\nann|a@x|1\n"},
      {"names compare exactly",
       {{"Ann", "a@x", "999999", 5}, {"ann", "A@x", "999998", 5}},
       "Ann|a@x|5\nann|A@x|5\nann|a@x|1\n"},
  };
  // Each case gets a fresh database, because rows left by an earlier case would be raised too and
  // change the counts.
  for (const Case& c : cases) {
    testing::TestDatabase board;
    for (const Earlier& e : c.earlier) board.Place(e.name, e.mail, e.order1, 0, 0, e.exper);
    // Only the name and mail are posted. The absent replyid and icq count as empty, so the save
    // makes a new thread with no ICQ number.
    vorel::testing::FakeRequest request;
    request.SetForm("Name", "ann");
    request.SetForm("E-Mail", "a@x");
    vorel::testing::FakeResponse response;
    SavePost(request, response, board.connect_string(), SaveSettings{kExpires});
    EXPECT_EQ(board.Lines("NAME, MAIL, EXPER", "ID"), c.after) << c.label;
  }
}

TEST_F(SavePostTest, AReplyTakesItsKeysFromItsParentAndRaisesItsCount) {
  // The root is placed with 3 replies and must keep them: the new entry answers the second row, so
  // only that row's ORDER3 rises, from 4 to 5. The old count, 4, ends the new key.
  board_.Place("cy", "c@x", "999999", 0, 3, 1);
  const std::int64_t parent = board_.Place("cy", "c@x", "999999-2", 1, 4, 1);
  const auto response = Save(Post({{"replyid", std::to_string(parent)}}));
  EXPECT_EQ(response.writes, (std::vector<std::string>{kOpening, kEnd}));
  EXPECT_EQ(board_.Lines("ID, ORDER1, ORDER2, ORDER3, NAME, EXPER"),
            "1|999999|0|3|cy|1\n"
            "2|999999-2|1|5|cy|1\n"
            "3|999999-2-4|2|0|ann|1\n");
}

TEST_F(SavePostTest, RepliesNestUnderTheirParentsInThreadOrder) {
  Save(Post());                    // ID 1
  Save(Post({{"replyid", "1"}}));  // ID 2: the first reply
  Save(Post({{"replyid", "2"}}));  // ID 3: a reply to it
  EXPECT_EQ(board_.Lines("ID, ORDER1, ORDER2, ORDER3"),
            "1|999999|0|1\n2|999999-0|1|1\n3|999999-0-0|2|0\n");

  // With the reply already stored as 999999-0, these ten take 999999-1 to 999999-10, and ID 1 ends
  // with an ORDER3 of 11. In the text order of the keys 999999-10 comes before 999999-2.
  for (int i = 0; i < 10; ++i) Save(Post({{"replyid", "1"}}));
  Save(Post());  // a newer thread lists first
  EXPECT_EQ(board_.Lines("ORDER1, ORDER2"),
            "999998|0\n999999|0\n999999-0|1\n999999-0-0|2\n999999-1|1\n999999-10|1\n999999-2|1\n"
            "999999-3|1\n999999-4|1\n999999-5|1\n999999-6|1\n999999-7|1\n999999-8|1\n999999-9|1\n");
  EXPECT_EQ(board_.Lines("ORDER3", "ID LIMIT 1"), "11\n");
  // Every entry here is by the same poster, so each save raises all earlier rows and the new row
  // joins them at the same count: 14 saves leave 14 rows at 14.
  EXPECT_EQ(board_.Lines("max(EXPER), min(EXPER), count(*)", "1"), "14|14|14\n");
}

TEST_F(SavePostTest, ABoardWindowPostIsSentToTheBoardsFirstPage) {
  const auto response = Save(Post({{"windows", "this"}}));
  EXPECT_EQ(response.redirect, kBoardFirstPage);
  // The page's end is written after the redirect as well, so both halves are there.
  EXPECT_EQ(response.writes, (std::vector<std::string>{kOpening, kEnd}));
  EXPECT_EQ(response.cookie_keys.size(), 3u);
  EXPECT_EQ(board_.Lines("ORDER1, NAME"), "999999|ann\n");
}

// All cases share one board, which works only because each refused save leaves it untouched.
// Replyids such as " 1" and "1.0" would reach the existing ID 1 if they were read loosely; they
// must be refused instead. The 20-digit values don't fit a 64-bit integer. The last case has a
// valid parent, so it shows that a bad ICQ number alone stops a reply.
TEST_F(SavePostTest, AFormTheBoardCantTakeStoresNothing) {
  board_.Place("ann", "ann@example.com", "999999", 0, 0, 1);  // ID 1
  const char* kNoEntry = "The entry you are replying to does not exist.";
  const char* kBadIcq = "The ICQ number must be a whole number made of digits.";
  struct Case {
    const char* label;
    Form changes;
    const char* message;
  } cases[] = {
      {"replyid names no entry", {{"replyid", "99"}}, kNoEntry},
      {"replyid of letters", {{"replyid", "abc"}}, kNoEntry},
      {"replyid with a sign", {{"replyid", "-1"}}, kNoEntry},
      {"replyid with a point", {{"replyid", "1.0"}}, kNoEntry},
      {"replyid with a blank", {{"replyid", " 1"}}, kNoEntry},
      {"replyid too large", {{"replyid", "99999999999999999999"}}, kNoEntry},
      {"icq with a letter", {{"icq", "12a"}}, kBadIcq},
      {"icq with a sign", {{"icq", "-5"}}, kBadIcq},
      {"icq with a blank", {{"icq", "1 2"}}, kBadIcq},
      {"icq too large", {{"icq", "99999999999999999999"}}, kBadIcq},
      {"icq with a good parent", {{"icq", "12a"}, {"replyid", "1"}}, kBadIcq},
  };
  for (const Case& c : cases) {
    Form form = Post(c.changes);
    // Asks for the redirect, so the empty redirect checked below proves that a refused save stops
    // before it.
    form["windows"] = "this";
    const std::string before = board_.Dump();
    vorel::testing::FakeResponse response;
    try {
      SaveInto(form, response);
      ADD_FAILURE() << c.label << ": saved";
    } catch (const BadInputError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.label;
    }
    EXPECT_EQ(board_.Dump(), before) << c.label;
    EXPECT_EQ(response.writes, std::vector<std::string>{kOpening}) << c.label;
    EXPECT_EQ(response.redirect, "") << c.label;
  }
  // The row's EXPER goes from 1 to 2 and its ORDER3 from 0 to 1, as for a first save: none of the
  // eleven refused ones left a trace.
  Save(Post({{"replyid", "1"}}));  // the table is still writable
  EXPECT_EQ(board_.Lines("ORDER1, ORDER3, EXPER"), "999999|1|2\n999999-0|0|2\n");
}

// Numbering a new thread needs a smallest key it can count down from. 100000 is the lowest
// allowed, and "abcdef" is no number. Both raise PageFailure and not BadInputError, since the
// poster's form is not at fault.
TEST_F(SavePostTest, NoThreadNumberLeftIsTheServersFailureAndStoresNothing) {
  struct Case {
    const char* label;
    const char* smallest;
    const char* message;
  } cases[] = {
      {"the lowest number is taken", "100000", "The board has no thread numbers left."},
      {"a damaged key", "abcdef", "The board could not number the new thread."},
  };
  for (const Case& c : cases) {
    // A board for each case, since in one shared table 100000 would sort before "abcdef" and hide
    // the damaged key.
    testing::TestDatabase board;
    board.Place("ann", "ann@example.com", c.smallest, 0, 0, 1);
    const std::string before = board.Dump();
    vorel::testing::FakeRequest request;
    for (const auto& [field, value] : Post()) request.SetForm(field, value);
    vorel::testing::FakeResponse response;
    try {
      SavePost(request, response, board.connect_string(), SaveSettings{kExpires});
      ADD_FAILURE() << c.label << ": saved";
    } catch (const PageFailure& e) {
      EXPECT_STREQ(e.what(), c.message) << c.label;
    }
    EXPECT_EQ(board.Dump(), before) << c.label;
    EXPECT_EQ(response.writes, std::vector<std::string>{kOpening}) << c.label;
  }
}

TEST_F(SavePostTest, ADatabaseFailureHalfwayStoresNothing) {
  // Placed before the trigger exists, which would refuse this insert too.
  board_.Place("ann", "ann@example.com", "999999", 0, 0, 1);
  board_.Run(
      "CREATE TRIGGER refuse_inserts BEFORE INSERT ON sort BEGIN SELECT RAISE(ABORT, 'full'); END");
  const std::string before = board_.Dump();
  vorel::testing::FakeResponse response;
  // By the time the insert is refused, the transaction has raised ann's EXPER to 2 and the
  // parent's ORDER3 to 1. Both updates must be rolled back with it.
  EXPECT_THROW(SaveInto(Post({{"replyid", "1"}}), response), db::DatabaseError);
  EXPECT_EQ(board_.Dump(), before) << "the poster's EXPER and the parent's ORDER3 stay";
  EXPECT_EQ(response.writes, std::vector<std::string>{kOpening});
}

TEST_F(SavePostTest, ADatabaseThatWontOpenLeavesTheCookieUnset) {
  vorel::testing::FakeRequest request;
  request.SetForm("Name", "ann");
  vorel::testing::FakeResponse response;
  EXPECT_THROW(
      SavePost(request, response, "Provider=Oracle; Data Source=x", SaveSettings{kExpires}),
      db::DatabaseError);
  // The opening goes out before the database is touched, so it is there even though the connection
  // failed.
  EXPECT_EQ(response.writes, std::vector<std::string>{kOpening});
  // The cookie waits for the poster's rows to be counted, and this save fails before that.
  EXPECT_TRUE(response.cookie_keys.empty());
}

TEST(SaveSettingsTest, CookieForDaysCountsFromTheClock) {
  clock::SetForTesting(1'000'000'000);  // 2001-09-09 01:46:40 UTC
  const DateTime now = clock::LocalNow();
  const DateTime later = SaveSettings::CookieForDays(365).cookie_expires;
  // Takes the fixed time off again, so it doesn't carry over into tests that run later.
  clock::SetForTesting(std::nullopt);
  // Compares the distance between two local times, so the result doesn't depend on the machine's
  // time zone.
  EXPECT_EQ(later.ToUnixSeconds() - now.ToUnixSeconds(), 365 * 86400);
}

}  // namespace
}  // namespace vorel::store
