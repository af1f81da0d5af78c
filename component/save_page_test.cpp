/*
 * Runs the save page against a fake request, a fake response and a test database, and checks four
 * things after a post: what was written, which cookie was set, what the table holds and what was
 * tallied. The first fixture posts with default settings and no client details. The second pins
 * the clock, limits saves to two a minute and posts as a client with an address, host, origin and
 * referer, so that the refusals can be provoked one by one. Refusals before the page's opening
 * leave the response empty; later ones leave the opening in it.
 */
#include "component/save_page.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "base/board_tallies.h"
#include "base/clock.h"
#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "pagehost/testing/fake_page.h"
#include "store/store_errors.h"
#include "store/test_database.h"
#include "store/thread_keys.h"

namespace vorel::component {
namespace {

// The close page and the board's first page, as the save answers.
const std::string kOpening = "<html><body onload=\"javascript:window.close()\">";
const std::string kEnd = "</body></html>";
const std::string kBoardFirstPage = "sort.asp?nextrecord=30";

// A fixed expiry, so the test can compare the cookie's date exactly.
const DateTime kExpires{2031, 5, 6, 7, 8, 9};

using Form = std::map<std::string, std::string>;

// Posts forms to a database of its own for each test. No server variables are set, so the page
// sees no origin, referer or address, and the rate limit stays off.
class SavePageTest : public ::testing::Test {
 public:
  // The entry form as a poster fills it, with `changes` over it.
  static Form Post(const Form& changes = {}) {
    Form form = {{"Name", "ann"},      {"E-Mail", "ann@example.com"},
                 {"icq", ""},          {"message", "hi"},
                 {"topic", "a topic"}, {"quest", "ASP"},
                 {"pro", "novice"},    {"replyid", ""},
                 {"windows", ""}};
    // A change replaces the default of the same name or adds a new field; an empty value blanks a
    // field but doesn't remove it.
    for (const auto& [field, value] : changes) form[field] = value;
    return form;
  }

 protected:
  vorel::testing::FakeResponse Save(const Form& form) {
    vorel::testing::FakeResponse response;
    SaveInto(form, response);
    return response;
  }

  // Takes the response from the caller, because a save that throws returns nothing and the tests
  // still need to see what it had written by then.
  void SaveInto(const Form& form, vorel::testing::FakeResponse& response) {
    vorel::testing::FakeRequest request;
    for (const auto& [field, value] : form) request.SetForm(field, value);
    WriteSavePage(request, response, board_.connect_string(), SaveSettings{kExpires});
  }

  store::testing::TestDatabase board_;
};

TEST_F(SavePageTest, AFirstEntryIsStoredAsANewThreadAndClosesThePopUp) {
  // Quotes, a semicolon and SQL text would break a statement that had the name pasted into it; the
  // name has to come back unchanged from both cookie and table.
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
  EXPECT_EQ(response.cookie_keys,
            (std::vector<std::string>{"talven(Name)=" + name, "talven(E-Mail)=o@example.com",
                                      "talven(icq)="}));
  EXPECT_EQ(response.cookie_expires.at("talven"), kExpires);

  // The message is stored with its angle brackets escaped and its line break as a br tag, while
  // the ampersand stays as typed. The topic keeps its brackets unescaped. An empty ICQ field is
  // stored as null, not as zero or empty text.
  EXPECT_EQ(board_.Lines("ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, "
                         "PRO, typeof(ICQ)"),
            "1|" + name + "|o@example.com|What's <new>?|a&lt;b&gt;<br>\nc & d|999999|0|0|ASP|1|" +
                "expert|null\n");
  // The clock isn't pinned in this fixture, so only the shape of the date can be checked.
  const std::string adddate = board_.Lines("ADDDATE");
  EXPECT_TRUE(std::regex_match(adddate, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\n)")))
      << adddate;

  // A second thread takes the number below the lowest one, 999998 after 999999, which puts the
  // newest thread first in the listing.
  Save(Post({{"Name", "bob"}}));
  EXPECT_EQ(board_.Lines("ORDER1, NAME, ORDER2, ORDER3, EXPER"),
            "999998|bob|0|0|1\n999999|" + name + "|0|0|1\n");
}

TEST_F(SavePageTest, AnIcqNumberIsStoredAsANumberAndKeptInTheCookieAsTyped) {
  // The leading zero tells the two apart: the cookie keeps ten digits, the table the integer
  // 123456789.
  const auto response = Save(Post({{"icq", "0123456789"}}));
  EXPECT_EQ(response.cookie_keys.back(), "talven(icq)=0123456789");
  EXPECT_EQ(board_.Lines("typeof(ICQ), ICQ"), "integer|123456789\n");
  // The largest signed 64-bit integer, 19 digits long, is still taken.
  Save(Post({{"icq", "9223372036854775807"}}));
  EXPECT_EQ(board_.Lines("ICQ", "ID"), "123456789\n9223372036854775807\n");
}

TEST_F(SavePageTest, ABoardWindowPostIsSentToTheBoardsFirstPage) {
  // Any text that isn't blank in "windows" marks the board's own window. The redirect comes on top
  // of the close page, so both writes are still expected.
  const auto response = Save(Post({{"windows", "this"}}));
  EXPECT_EQ(response.redirect, kBoardFirstPage);
  EXPECT_EQ(response.writes, (std::vector<std::string>{kOpening, kEnd}));
  EXPECT_EQ(response.cookie_keys.size(), 3u);
  EXPECT_EQ(board_.Lines("ORDER1, NAME"), "999999|ann\n");
}

TEST_F(SavePageTest, AFormTheBoardCantTakeStoresNothing) {
  // Gives the odd reply numbers something to hit: "1.0" or " 1" read leniently would find entry 1
  // and be stored as a reply.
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
  // The numbers of twenty nines pass the form's limit of 20 characters but don't fit in 64 bits,
  // so they are refused by value and not by length.
  for (const Case& c : cases) {
    Form form = Post(c.changes);
    // Asks for the redirect, so that its absence below shows that the refusal came first.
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
    // These refusals come from the store, after the opening was written, so the response holds the
    // opening without the end.
    EXPECT_EQ(response.writes, std::vector<std::string>{kOpening}) << c.label;
    EXPECT_EQ(response.redirect, "") << c.label;
    // The three keys are name, e-mail and ICQ.
    EXPECT_EQ(response.cookie_keys.size(), 3u) << c.label << ": the cookie is still set";
  }
  Save(Post({{"replyid", "1"}}));  // the table is still writable
  // The reply takes its parent's key with "-0" added, the parent's ORDER3 goes from 0 to 1, and
  // EXPER rises from 1 to 2 on both of ann's rows.
  EXPECT_EQ(board_.Lines("ORDER1, ORDER3, EXPER"), "999999|1|2\n999999-0|0|2\n");
}

// `count` characters of `pattern`, repeated: CJK of three and of four bytes
// in UTF-8, so the limits count characters, not bytes.
std::string Characters(std::size_t count, const std::vector<std::string>& pattern = {"留", "𠀀"}) {
  std::string text;
  // Takes the pattern's characters in turn: 100 characters of the default pattern are 50 of three
  // bytes and 50 of four, 350 bytes in all.
  for (std::size_t i = 0; i < count; ++i) text += pattern[i % pattern.size()];
  return text;
}

// Posts each field twice, once at exactly its limit and once a character longer. The limits and
// messages are written out here instead of read from kFieldLimits, so a change to that table shows
// up as a failure.
TEST_F(SavePageTest, EachFieldIsTakenUpToItsLimitAndRefusedOneCharacterOver) {
  board_.Place("ann", "ann@example.com", "999999", 0, 0, 1);  // ID 1, to reply to
  const std::vector<std::string> kCjk = {"留", "𠀀"};
  // The two numeric fields are filled with zeros so that they can be 20 characters long and still
  // hold a small number.
  const std::vector<std::string> kZeros = {"0"};
  struct Case {
    const char* field;
    std::size_t limit;
    std::vector<std::string> pattern;  // the field's characters
    std::string last;                  // and its last one at the limit
    const char* column;                // read back from the new row
    const char* stored;                // there; nullptr: the field as posted
    const char* message;
  } cases[] = {
      {"Name", 100, kCjk, "", "NAME", nullptr,
       "名字太長（最多 100 字）: the name is too long (at most 100 characters)"},
      {"E-Mail", 200, kCjk, "", "MAIL", nullptr,
       "電子郵件地址太長（最多 200 字）: the e-mail address is too long (at most 200 "
       "characters)"},
      {"icq", 20, kZeros, "7", "ICQ", "7",
       "ICQ 號碼太長（最多 20 字）: the ICQ number is too long (at most 20 characters)"},
      {"topic", 200, kCjk, "", "TOPIC", nullptr,
       "主題太長（最多 200 字）: the topic is too long (at most 200 characters)"},
      {"message", 30000, kCjk, "", "MESSAGE", nullptr,
       "留言太長（最多 30000 字）: the message is too long (at most 30000 characters)"},
      {"pro", 100, kCjk, "", "PRO", nullptr,
       "專長太長（最多 100 字）: the speciality is too long (at most 100 characters)"},
      {"quest", 100, kCjk, "", "LINE", nullptr,
       "病例類別太長（最多 100 字）: the category is too long (at most 100 characters)"},
      {"replyid", 20, kZeros, "1", "ORDER1", "999999-0",
       "回應的留言編號太長（最多 20 字）: the number of the entry replied to is too long (at "
       "most 20 characters)"},
  };
  for (const Case& c : cases) {
    // The last character is a single ASCII byte, so its size in bytes is also its count: for "icq"
    // this makes 19 zeros and a 7, stored as 7.
    const std::string at_limit = Characters(c.limit - c.last.size(), c.pattern) + c.last;
    Save(Post({{c.field, at_limit}}));
    // The second argument orders by ID downwards and keeps one row, the one just saved.
    EXPECT_EQ(board_.Lines(c.column, "ID DESC LIMIT 1"),
              (c.stored ? std::string(c.stored) : at_limit) + "\n")
        << c.field << " at its limit is stored";

    const std::string before = board_.Dump();
    vorel::testing::FakeResponse response;
    try {
      SaveInto(Post({{c.field, Characters(c.limit + 1, c.pattern)}}), response);
      ADD_FAILURE() << c.field << ": saved";
    } catch (const BadInputError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.field;
    }
    EXPECT_EQ(board_.Dump(), before) << c.field << " one over stores nothing";
    // Unlike a refusal by the store, a field that is too long is caught while the form is read,
    // before the opening and the cookie.
    EXPECT_TRUE(response.writes.empty()) << c.field;
    EXPECT_TRUE(response.cookie_keys.empty()) << c.field;
  }
}

TEST_F(SavePageTest, NoThreadNumberLeftIsTheServersFailureAndStoresNothing) {
  // The lowest root key of all: the most zeros a key has room for, then 100000.
  const std::string lowest = std::string(store::kLongestRootKey - 6, '0') + "100000";
  // The second case places only a reply, with no root entry, so the number in use has to be
  // recognised from the reply's key as well.
  struct Case {
    const char* label;
    std::string smallest;
    const char* message;
  } cases[] = {
      {"the lowest number is taken", lowest, "The board has no thread numbers left."},
      {"the lowest number has replies", lowest + "-0", "The board has no thread numbers left."},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh board, since a row left by the case before would already have used up
    // the numbers. SaveInto always posts to board_, so the page is called directly.
    store::testing::TestDatabase board;
    board.Place("ann", "ann@example.com", c.smallest, 0, 0, 1);
    const std::string before = board.Dump();
    vorel::testing::FakeRequest request;
    for (const auto& [field, value] : Post()) request.SetForm(field, value);
    vorel::testing::FakeResponse response;
    try {
      WriteSavePage(request, response, board.connect_string(), SaveSettings{kExpires});
      ADD_FAILURE() << c.label << ": saved";
    } catch (const store::StoreFailure& e) {
      // Running out of numbers is a StoreFailure, not a BadInputError: nothing the visitor changes
      // in the form would help.
      EXPECT_STREQ(e.what(), c.message) << c.label;
    }
    EXPECT_EQ(board.Dump(), before) << c.label;
    EXPECT_EQ(response.writes, std::vector<std::string>{kOpening}) << c.label;
  }
}

TEST_F(SavePageTest, ADatabaseFailureHalfwayStoresNothing) {
  board_.Place("ann", "ann@example.com", "999999", 0, 0, 1);
  // Only inserts are refused, so updates to rows already there can go through first. RAISE(ABORT)
  // undoes just the statement that failed, which means that an unchanged dump shows the whole save
  // was rolled back.
  board_.Run(
      "CREATE TRIGGER refuse_inserts BEFORE INSERT ON sort_entries BEGIN SELECT RAISE(ABORT, "
      "'full'); "
      "END");
  const std::string before = board_.Dump();
  vorel::testing::FakeResponse response;
  EXPECT_THROW(SaveInto(Post({{"replyid", "1"}}), response), db::DatabaseError);
  EXPECT_EQ(board_.Dump(), before) << "the poster's EXPER and the parent's ORDER3 stay";
  EXPECT_EQ(response.writes, std::vector<std::string>{kOpening});
}

TEST_F(SavePageTest, ADatabaseThatWontOpenLeavesTheCookieUnset) {
  vorel::testing::FakeRequest request;
  request.SetForm("Name", "ann");
  // A message is needed to get past the check for an empty entry; without it the post would be
  // refused before the database is touched.
  request.SetForm("message", "hi");
  vorel::testing::FakeResponse response;
  EXPECT_THROW(
      WriteSavePage(request, response, "Provider=Oracle; Data Source=x", SaveSettings{kExpires}),
      db::DatabaseError);
  EXPECT_EQ(response.writes, std::vector<std::string>{kOpening});
  // The poster's entries were never counted, so no cookie is due, although the opening is already
  // out.
  EXPECT_TRUE(response.cookie_keys.empty());
}

TEST(SaveSettingsTest, CookieForDaysCountsFromTheClock) {
  // With the clock held still, the time read here and the one read inside CookieForDays are the
  // same, and the difference is exact.
  clock::SetForTesting(1'000'000'000);  // 2001-09-09 01:46:40 UTC
  const DateTime now = clock::LocalNow();
  const DateTime later = SaveSettings::CookieForDays(365).cookie_expires;
  // Ends the pin before the check, so tests that run later don't inherit it.
  clock::SetForTesting(std::nullopt);
  EXPECT_EQ(later.ToUnixSeconds() - now.ToUnixSeconds(), 365 * 86400);
}

// A client of the board as the save page sees it.
struct Client {
  // By default the client names a host but neither Origin nor Referer, which the page accepts as
  // not said.
  std::string address = "192.0.2.1";
  std::string host = "board.example";
  std::string origin = "";
  std::string referer = "";
};

// The save's defences, as a client posting.
class SaveDefencesTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kNow = 1'800'000'000;

  // The clock is shared by the whole process, so the destructor has to take off the pin that is
  // set here.
  SaveDefencesTest() { clock::SetForTesting(kNow); }
  ~SaveDefencesTest() override { clock::SetForTesting(std::nullopt); }

  void SaveInto(const Form& form, vorel::testing::FakeResponse& response,
                const Client& client = Client()) {
    // All four variables are set each time; an empty Origin or Referer counts as not sent.
    vorel::testing::FakeRequest request;
    for (const auto& [field, value] : form) request.SetForm(field, value);
    request.SetServerVariable("REMOTE_ADDR", client.address);
    request.SetServerVariable("HTTP_HOST", client.host);
    request.SetServerVariable("HTTP_ORIGIN", client.origin);
    request.SetServerVariable("HTTP_REFERER", client.referer);
    WriteSavePage(request, response, board_.connect_string(), settings_);
  }

  std::string Count() { return board_.Select("SELECT count(*) FROM sort"); }

  // Two saves in 60 seconds for each address. The other settings keep their defaults, among them
  // the cap of three links.
  SaveSettings settings_ = [] {
    SaveSettings settings{kExpires};
    settings.rate_limit = {2, 60};
    return settings;
  }();
  store::testing::TestDatabase board_;
};

TEST_F(SaveDefencesTest, RefusedBeforeAnythingIsWrittenOrStored) {
  const std::string links = "http://a.example www.b.example https://c.example http://d.example";
  struct Case {
    const char* label;
    Form form;
    Client client;
    bool forbidden;  // else bad input
  } cases[] = {
      {"posted from another site", SavePageTest::Post(), {.origin = "http://evil.example"}, true},
      {"a null origin", SavePageTest::Post(), {.origin = "null"}, true},
      {"a referer of another site",
       SavePageTest::Post(),
       {.referer = "http://evil.example/form.html"},
       true},
      {"topic and message empty", SavePageTest::Post({{"topic", ""}, {"message", ""}}), {}, false},
      {"topic and message blank",
       SavePageTest::Post({{"topic", " "}, {"message", "\r\n\u3000"}}),
       {},
       false},
      {"four links", SavePageTest::Post({{"message", links}}), {}, false},
  };
  for (const Case& c : cases) {
    vorel::testing::FakeResponse response;
    if (c.forbidden) {
      EXPECT_THROW(SaveInto(c.form, response, c.client), ForbiddenError) << c.label;
    } else {
      EXPECT_THROW(SaveInto(c.form, response, c.client), BadInputError) << c.label;
    }
    // Both kinds of refusal come before the first write, so not even the opening may be there.
    EXPECT_TRUE(response.writes.empty()) << c.label;
    EXPECT_TRUE(response.cookie_keys.empty()) << c.label;
    EXPECT_EQ(Count(), "0\n") << c.label;
  }
}

TEST_F(SaveDefencesTest, AnEntryReadersSeeNothingOfIsRefusedAndOneTheySeeIsStoredAsTyped) {
  const std::string empty =
      "主題和留言都是空的，留言沒有存下: the topic and the message are both empty; nothing was "
      "saved.";
  const std::string too_many_links =
      "留言中的網址太多（最多 3 個），留言沒有存下: too many web links in the topic and message "
      "(at most 3); nothing was saved.";
  struct Case {
    const char* label;
    const char* topic;
    const char* message;
    // Refers to one of the two strings above, which outlive the table.
    const std::string& refusal;
  } refused[] = {
      {"spaces of Unicode", "\u2003\u2028", "\u0085\u3000", empty},
      {"invisible characters", "\u200B\uFEFF", "\u3164", empty},
      {"no-break spaces by name", "", "&nbsp;&nbsp;\r\n&nbsp;", empty},
      {"links written as references", "", "&#104;ttp://a &#x68;ttp://b h&#116;tp://c www&#46;d",
       too_many_links},
  };
  for (const Case& c : refused) {
    vorel::testing::FakeResponse response;
    try {
      SaveInto(SavePageTest::Post({{"topic", c.topic}, {"message", c.message}}), response);
      ADD_FAILURE() << c.label << ": stored";
    } catch (const BadInputError& e) {
      EXPECT_EQ(e.what(), c.refusal) << c.label;
    }
    EXPECT_TRUE(response.writes.empty()) << c.label;
    EXPECT_EQ(Count(), "0\n") << c.label;
  }
  const std::string topic = "\u200B問\u3000題\u3164";
  // Mixes the same invisible characters and references with visible text. One link is under the
  // cap, and the row must hold the characters as typed, with no reference decoded and U+2028 not
  // turned into a line break tag.
  const std::string message = "a\u2028b&nbsp;c\uFEFF &#104;ttp://x";
  vorel::testing::FakeResponse response;
  SaveInto(SavePageTest::Post({{"topic", topic}, {"message", message}}), response);
  EXPECT_EQ(board_.Lines("TOPIC, MESSAGE"), topic + "|" + message + "\n");
}

TEST_F(SaveDefencesTest, PostsFromTheBoardOrSayingNothingAreTaken) {
  struct Case {
    const char* label;
    Client client;
  } cases[] = {
      {"neither Origin nor Referer", {}},
      {"the board's origin", {.origin = "http://board.example"}},
      {"the board's form as referer",
       {.referer = "http://board.example/sortinput.asp?replyid=&topic="}},
  };
  int stored = 0;
  for (const Case& c : cases) {
    vorel::testing::FakeResponse response;
    Client client = c.client;
    // A new address for each case, because three saves from one address would run into the limit
    // of two a minute. The label serves as the message, so no post repeats another.
    client.address = "192.0.2." + std::to_string(++stored);
    SaveInto(SavePageTest::Post({{"message", c.label}}), response, client);
    EXPECT_EQ(response.body, kOpening + kEnd) << c.label;
    EXPECT_EQ(Count(), std::to_string(stored) + "\n") << c.label;
  }
  // Three links are as many as the board takes.
  vorel::testing::FakeResponse response;
  // The cap covers topic and message together: one link in the topic and two in the message make
  // three.
  SaveInto(SavePageTest::Post({{"topic", "www.a.example"}, {"message", "http://b https://c"}}),
           response, {.address = "198.51.100.1"});
  EXPECT_EQ(Count(), "4\n");
}

TEST_F(SaveDefencesTest, OverTheRateLimitIsTooManyWithTheSecondsToWait) {
  // Different messages, so the second is a new save and not taken for a repeat of the first.
  for (const char* message : {"one", "two"}) {
    vorel::testing::FakeResponse response;
    SaveInto(SavePageTest::Post({{"message", message}}), response);
  }
  clock::SetForTesting(kNow + 15);
  vorel::testing::FakeResponse response;
  try {
    SaveInto(SavePageTest::Post({{"message", "three"}}), response);
    FAIL() << "a third save in 60 s was stored";
  } catch (const TooManyRequestsError& e) {
    // Both saves were made at kNow and stop counting after 60 seconds; at 15 seconds in, 45
    // remain.
    EXPECT_EQ(e.retry_after_seconds(), 45);
    EXPECT_STREQ(e.what(),
                 "留言太頻繁，請 45 秒後再試: you have posted too often; please try again in 45 "
                 "seconds.");
    // The detail carries the address and the limit, which the visitor's message leaves out.
    EXPECT_EQ(e.detail(), "save refused: 192.0.2.1 made 2 saves in 60 s; retry after 45 s");
  }
  EXPECT_TRUE(response.cookie_keys.empty());
  EXPECT_EQ(Count(), "2\n");
}

TEST_F(SaveDefencesTest, ABannedSaveIsForbiddenAndLogged) {
  board_.Run(
      "INSERT INTO sort_ban (KIND, VALUE, REASON, ADDED) VALUES ('address', '192.0.2.0/24', "
      "'spam run', 0)");
  vorel::testing::FakeResponse response;
  try {
    SaveInto(SavePageTest::Post(), response, {.address = "192.0.2.200"});
    FAIL() << "a banned save was stored";
  } catch (const ForbiddenError& e) {
    EXPECT_STREQ(e.what(),
                 "您已被禁止在本留言版留言，留言沒有存下: you may not post on this board; nothing "
                 "was saved.");
    EXPECT_EQ(e.detail(),
              "save refused: ban 1 (address 192.0.2.0/24; spam run) matches a save by "
              "192.0.2.200");
  }
  // A ban is found before the poster's entries are counted, so the cookie stays unset.
  EXPECT_TRUE(response.cookie_keys.empty());
  EXPECT_EQ(Count(), "0\n");
}

TEST_F(SaveDefencesTest, TheSameEntryPostedTwiceIsAnsweredAlikeAndStoredOnce) {
  for (const char* windows : {"", "this"}) {
    // The window's value doubles as the message, which keeps the second round from being a repeat
    // of the first. The empty message in round one is accepted because the topic is filled.
    const Form form = SavePageTest::Post({{"windows", windows}, {"message", windows}});
    vorel::testing::FakeResponse first;
    SaveInto(form, first);
    // Three seconds later the same form counts as a repeat. The four posts share one address with
    // two saves a minute, so repeats must not use up the limit.
    clock::SetForTesting(kNow + 3);
    vorel::testing::FakeResponse second;
    SaveInto(form, second);
    clock::SetForTesting(kNow);
    EXPECT_EQ(second.body, first.body) << windows;
    EXPECT_EQ(second.redirect, first.redirect) << windows;
    EXPECT_EQ(second.cookie_keys, first.cookie_keys) << windows;
    // Without this, two responses that both lacked the cookie would pass as alike.
    EXPECT_FALSE(second.cookie_keys.empty()) << windows;
  }
  // One row for each of the two forms, none for the repeats.
  EXPECT_EQ(Count(), "2\n");
}

TEST_F(SaveDefencesTest, EachSaveIsCountedOnceAsWhatBecameOfIt) {
  using tallies::SaveResult;
  board_.Run(
      "INSERT INTO sort_ban (KIND, VALUE, REASON, ADDED) VALUES ('address', '198.51.100.0/24', "
      "'', 0)");
  const std::string links = "http://a.example www.b.example https://c.example http://d.example";
  // The steps share one board and run in order: the first four come from one address and build up
  // to its rate limit. The reply to a missing entry uses another address, as the limit would
  // otherwise be reported in its place.
  struct Step {
    const char* label;
    Form form;
    Client client;
    std::int64_t after_seconds;  // from kNow
    SaveResult counted;
  } steps[] = {
      {"a first entry", SavePageTest::Post({{"message", "one"}}), {}, 0, SaveResult::kStored},
      {"the same again", SavePageTest::Post({{"message", "one"}}), {}, 3, SaveResult::kRepeated},
      {"a second entry", SavePageTest::Post({{"message", "two"}}), {}, 4, SaveResult::kStored},
      {"a third in the minute", SavePageTest::Post({{"message", "three"}}), {}, 5,
       SaveResult::kRateLimited},
      {"from another site", SavePageTest::Post(), {.origin = "http://evil.example"}, 0,
       SaveResult::kCrossSite},
      {"empty", SavePageTest::Post({{"topic", ""}, {"message", ""}}), {}, 0,
       SaveResult::kBadInput},
      {"no such entry to answer", SavePageTest::Post({{"replyid", "999"}}),
       {.address = "192.0.2.2"}, 0, SaveResult::kBadInput},
      {"four links", SavePageTest::Post({{"message", links}}), {}, 0, SaveResult::kTooManyLinks},
      {"banned", SavePageTest::Post(), {.address = "198.51.100.7"}, 0, SaveResult::kBanned},
  };
  for (const Step& step : steps) {
    clock::SetForTesting(kNow + step.after_seconds);
    // The tallies belong to the process and hold counts from other tests too, so only differences
    // are compared.
    const tallies::SaveFigures before = tallies::ReadSaveFigures();
    vorel::testing::FakeResponse response;
    try {
      SaveInto(step.form, response, step.client);
    } catch (const std::exception&) {
      // a refusal; what it is, the tests above pin
    }
    const tallies::SaveFigures after = tallies::ReadSaveFigures();
    for (std::size_t result = 0; result < tallies::kSaveResults; ++result) {
      // Checks each tally and not just the expected one, so a save counted twice or under a second
      // label fails as well.
      const std::uint64_t expected = result == static_cast<std::size_t>(step.counted) ? 1 : 0;
      EXPECT_EQ(after.total[result] - before.total[result], expected)
          << step.label << ": " << tallies::kSaveResultNames[result];
      EXPECT_EQ(after.last_hour[result] - before.last_hour[result], expected)
          << step.label << ": " << tallies::kSaveResultNames[result];
    }
  }
  board_.Run(
      "CREATE TRIGGER refuse_inserts BEFORE INSERT ON sort_entries BEGIN SELECT RAISE(ABORT, "
      "'no'); END");
  const tallies::SaveFigures before = tallies::ReadSaveFigures();
  vorel::testing::FakeResponse response;
  // A fresh address keeps the rate limit out of the way, so the save gets as far as the refused
  // insert. The trigger's error is neither a full nor an unavailable database and is counted as
  // kFailed.
  EXPECT_THROW(SaveInto(SavePageTest::Post({{"message", "four"}}), response,
                        {.address = "203.0.113.9"}),
               db::DatabaseError);
  const auto failed = static_cast<std::size_t>(SaveResult::kFailed);
  EXPECT_EQ(tallies::ReadSaveFigures().total[failed] - before.total[failed], 1u);
}

}  // namespace
}  // namespace vorel::component
