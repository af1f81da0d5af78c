/*
 * Checks cookie and Location encoding, the mapping from page outcome to reply, and the exact bytes
 * of a response head. The cookie tests set TZ for the whole process, so their fixture restores it
 * after each one. The round-trip test feeds the encoder's output to the request parser, tying the
 * two halves of the cookie format together. The reply tests mostly start from one state holding a
 * body, a cookie and a redirect, to show which of them survives each outcome.
 */
#include "http/response_assembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "http/host_pages.h"
#include "http/request_decoding.h"

namespace vorel::http {
namespace {

// Puts the process in a time zone for one test and gives the old one back.
class TimeZoneTest : public ::testing::Test {
 protected:
  // mktime depends on the process-wide zone; tzset makes the new value of TZ take effect. Tests
  // sharing a process must not convert times in parallel with this.
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  // Runs even after a failed assertion, so a broken test does not leave its zone to the next one.
  void TearDown() override {
    if (had_zone_) {
      setenv("TZ", old_zone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // These three initialisers run in declaration order, before the test body can call UseZone. The
  // value is copied into a string because setenv may invalidate the pointer that getenv returned.
  const char* initial_ = std::getenv("TZ");
  // Keeps an unset TZ apart from an empty one, which means a different thing to the C library.
  bool had_zone_ = initial_ != nullptr;
  std::string old_zone_ = initial_ ? initial_ : "";
};

// The order of the keys is part of what is tested, as the header must list them in the order
// given. No expiry is set; tests that need one add it.
ResponseCookie Talven(std::string name, std::string mail, std::string icq) {
  return ResponseCookie{"talven", {{"Name", name}, {"E-Mail", mail}, {"icq", icq}}, std::nullopt};
}

using CookieHeaderTest = TimeZoneTest;

TEST_F(CookieHeaderTest, OneHeaderCarriesTheKeysAndTheExpiryInGmt) {
  // POSIX zone strings count westward, so the minus sign means east of Greenwich.
  UseZone("CST-8");  // eight hours ahead of GMT, no summer time
  ResponseCookie cookie = Talven("Kim Lee", "kim@x.tw", "12345");
  // Midnight local time, so the eight hours back to GMT also move the expected date and weekday to
  // the day before.
  cookie.expires = DateTime{2005, 9, 9};
  EXPECT_EQ(SetCookieHeaderValue(cookie),
            "talven=Name=Kim%20Lee&E%2DMail=kim%40x%2Etw&icq=12345; "
            "expires=Thu, 08 Sep 2005 16:00:00 GMT; path=/");
}

TEST_F(CookieHeaderTest, ExpiryFollowsTheZonesSummerTime) {
  // The rules start summer time on the second Sunday of March and end it on the first Sunday of
  // November. The September date therefore gains four hours and the January one five, which
  // carries 23:30 over to 04:30 the next day.
  UseZone("EST5EDT,M3.2.0,M11.1.0");  // four hours behind GMT in September
  EXPECT_EQ(LocalTimeToHttpDate(DateTime{2005, 9, 9}), "Fri, 09 Sep 2005 04:00:00 GMT");
  EXPECT_EQ(LocalTimeToHttpDate(DateTime{2005, 1, 9, 23, 30, 0}), "Mon, 10 Jan 2005 04:30:00 GMT");
}

// Keys with empty values still appear, so a reader finds all three, while the single empty key
// name selects the plain form without an inner '='.
TEST_F(CookieHeaderTest, EmptyValuesPlainCookiesAndNoExpiry) {
  EXPECT_EQ(SetCookieHeaderValue(Talven("", "", "")), "talven=Name=&E%2DMail=&icq=; path=/");
  EXPECT_EQ(SetCookieHeaderValue(ResponseCookie{"theme", {{"", "dark blue"}}, std::nullopt}),
            "theme=dark%20blue; path=/");
}

TEST(CookieRoundTripTest, WhatIsSentReadsBackUnchanged) {
  struct Case {
    const char* label;
    std::string name, mail, icq;
  };
  // The values hold the characters that structure a cookie header, a literal "%41" that must not
  // come back as "A", and bytes beyond ASCII.
  const Case cases[] = {
      {"plain", "Kim", "kim@x.tw", "12345"},
      {"separators in values", "a&b=c; d", "x=y&z", "1+1"},
      {"percent and quotes", "100% \"sure\"", "%41", "'"},
      {"non-ASCII", "\xE7\x95\x99\xE8\xA8\x80 \xE7\x89\x88", "\xC3\xA9@x.tw", ""},
  };
  for (const Case& c : cases) {
    const std::string header = SetCookieHeaderValue(Talven(c.name, c.mail, c.icq));
    // Cuts off the attributes as a browser would. The first ';' is sure to be the one before
    // "path", since those inside values are encoded.
    const std::string sent_back = header.substr(0, header.find(';'));
    // Another cookie goes in front, so the parser has to split the header and not just read a
    // single pair.
    const std::vector<RequestCookie> parsed = ParseCookieHeader("x=1; " + sent_back);
    // Must be an ASSERT: the next line indexes the second element, which may not exist if parsing
    // went wrong.
    ASSERT_EQ(parsed.size(), 2u) << c.label;
    EXPECT_EQ(parsed[1], (RequestCookie{"talven", Talven(c.name, c.mail, c.icq).keys})) << c.label;
  }
}

TEST(LocationHeaderTest, CannotBreakTheHeader) {
  EXPECT_EQ(LocationHeaderValue("sort.asp?nextrecord=30"), "sort.asp?nextrecord=30");
  // With CR and LF encoded, the injected text stays inside the one header value. The colon is
  // printable ASCII and is left alone.
  EXPECT_EQ(LocationHeaderValue("a b\r\nSet-Cookie: x"), "a%20b%0D%0ASet-Cookie:%20x");
  EXPECT_EQ(LocationHeaderValue("\xE7\x95\x99"), "%E7%95%99");
}

class PageReplyTest : public ::testing::Test {
 protected:
  // A save that wrote its opening piece, set the cookie and redirected.
  ResponseState SaveThatRedirected() {
    ResponseState state;
    state.body = "<html><body onload=\"javascript:window.close()\">";
    state.cookies.push_back(Talven("Kim", "", ""));
    state.redirect = "sort.asp?nextrecord=30";
    return state;
  }
  // What SetCookieHeaderValue gives for the cookie set above: empty keys kept, and no expires part
  // as the cookie has no expiry.
  const std::string cookie_header_ = "talven=Name=Kim&E%2DMail=&icq=; path=/";
};

TEST_F(PageReplyTest, PageThatEndsWellIsSentAsWritten) {
  ResponseState state;
  state.body = "<html><body onload=\"javascript:window.close()\"></body></html>";
  state.cookies.push_back(Talven("Kim", "", ""));
  // A default-constructed outcome counts as success, so only the state decides this reply.
  const Reply reply = AssemblePageReply(std::move(state), PageScriptOutcome{});
  EXPECT_EQ(reply.status, HttpStatus::kOk);
  EXPECT_EQ(reply.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(reply.body, "<html><body onload=\"javascript:window.close()\"></body></html>");
  EXPECT_EQ(reply.set_cookies, std::vector<std::string>{cookie_header_});
  EXPECT_EQ(reply.location, "");
}

TEST_F(PageReplyTest, RedirectDropsTheBodyAndKeepsTheCookie) {
  const Reply reply = AssemblePageReply(SaveThatRedirected(), PageScriptOutcome{});
  EXPECT_EQ(reply.status, HttpStatus::kFound);
  EXPECT_EQ(reply.location, "sort.asp?nextrecord=30");
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(reply.set_cookies, std::vector<std::string>{cookie_header_});
}

// Starts from a state with a redirect pending, so the empty location proves that the failure takes
// precedence over it.
TEST_F(PageReplyTest, FailureKeepsWhatWasWrittenAppendsTheEscapedReportAndWinsOverRedirect) {
  struct Case {
    const char* label;
    PageScriptOutcome::Status status;
    HttpStatus expected;
  };
  const Case cases[] = {
      {"failure", PageScriptOutcome::Status::kFailure, HttpStatus::kInternalServerError},
      {"bad input", PageScriptOutcome::Status::kBadInput, HttpStatus::kBadRequest},
  };
  for (const Case& c : cases) {
    // Message and detail differ on purpose: the message must show up escaped in the body, and the
    // detail only in the log.
    const PageScriptOutcome outcome{c.status, "No entry <7> & \"more\"", "sqlite: no row 7"};
    const Reply reply = AssemblePageReply(SaveThatRedirected(), outcome);
    EXPECT_EQ(reply.status, c.expected) << c.label;
    EXPECT_EQ(reply.body,
              "<html><body onload=\"javascript:window.close()\">"
              "<p><b>Error</b>: No entry &lt;7&gt; &amp; &quot;more&quot;</p>")
        << c.label;
    EXPECT_EQ(reply.location, "") << c.label;
    EXPECT_EQ(reply.set_cookies, std::vector<std::string>{cookie_header_}) << c.label;
    EXPECT_EQ(reply.log_detail, "sqlite: no row 7") << c.label;
  }
}

TEST_F(PageReplyTest, ARefusalIsAShortPageInPlaceOfWhatWasWritten) {
  struct Case {
    const char* label;
    PageScriptOutcome::Status status;
    std::int64_t retry_after_seconds;
    // Also supplies the expected status, since atoi reads the leading digits and stops at the
    // blank.
    const char* title;
    const char* retry_after;
  };
  const Case cases[] = {
      {"forbidden", PageScriptOutcome::Status::kForbidden, 0, "403 Forbidden", ""},
      {"not found", PageScriptOutcome::Status::kNotFound, 0, "404 Not Found", ""},
      {"too many", PageScriptOutcome::Status::kTooMany, 45, "429 Too Many Requests", "45"},
      {"too many, no wait given", PageScriptOutcome::Status::kTooMany, 0, "429 Too Many Requests",
       "1"},
  };
  for (const Case& c : cases) {
    // The angle brackets show that the message is escaped, and the non-ASCII text that it is
    // otherwise passed through unchanged.
    PageScriptOutcome outcome{c.status, "不行 <no>", "save refused: 192.0.2.1"};
    outcome.retry_after_seconds = c.retry_after_seconds;
    const Reply reply = AssemblePageReply(SaveThatRedirected(), outcome);
    EXPECT_EQ(static_cast<int>(reply.status), std::atoi(c.title)) << c.label;
    // The host's own page of that status with the message, not the close page.
    EXPECT_EQ(reply.body.Text(), HostPage(reply.status, "不行 <no>").body.Text()) << c.label;
    EXPECT_NE(reply.body.Text().find("不行 &lt;no&gt;"), std::string::npos) << c.label;
    EXPECT_EQ(reply.body.Text().find("window.close()"), std::string::npos) << c.label;
    // In the last case a wait of 0 is raised to the minimum of "1"; outcomes that are not about
    // rate leave the header empty.
    EXPECT_EQ(reply.retry_after, c.retry_after) << c.label;
    EXPECT_EQ(reply.location, "") << c.label;
    EXPECT_EQ(reply.set_cookies, std::vector<std::string>{cookie_header_}) << c.label;
    EXPECT_EQ(reply.log_detail, "save refused: 192.0.2.1") << c.label;
  }
  std::string head;
  AppendResponseHead(
      AssemblePageReply(SaveThatRedirected(), {PageScriptOutcome::Status::kTooMany, "x", "y", 12}),
      true, "", head);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(head.rfind("HTTP/1.1 429 Too Many Requests\r\n", 0), 0u) << head;
  // The leading line break ensures the match is a whole header line and not the tail of another.
  EXPECT_NE(head.find("\r\nRetry-After: 12\r\n"), std::string::npos) << head;
}

TEST(ResponseHeadTest, StatusLineAndHeadersInOrder) {
  Reply reply;
  reply.status = HttpStatus::kFound;
  reply.location = "/sort.asp";
  reply.set_cookies = {"a=1; path=/", "b=2; path=/"};
  // AssemblePageReply never gives a redirect a body; this one is set by hand to show that the
  // length is taken from the reply whatever its status.
  reply.body = "12345";
  std::string head;
  AppendResponseHead(reply, true, "Fri, 09 Sep 2005 04:00:00 GMT", head);
  // Comparing the whole head pins the order of the lines as well as their content, so a header
  // added to the writer has to be added here too.
  EXPECT_EQ(head,
            "HTTP/1.1 302 Found\r\n"
            "Date: Fri, 09 Sep 2005 04:00:00 GMT\r\n"
            "Server: vorel\r\n"
            "X-Frame-Options: SAMEORIGIN\r\n"
            "Content-Security-Policy: frame-ancestors 'self'\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Content-Type: text/html; charset=utf-8\r\n"
            "Content-Length: 5\r\n"
            "Location: /sort.asp\r\n"
            "Set-Cookie: a=1; path=/\r\n"
            "Set-Cookie: b=2; path=/\r\n"
            "Connection: keep-alive\r\n"
            "\r\n");
  Reply not_allowed;
  not_allowed.status = HttpStatus::kMethodNotAllowed;
  not_allowed.allow = "GET, HEAD";
  // AppendResponseHead only appends, so the first head would otherwise still be in front of the
  // second.
  head.clear();
  // An empty date leaves the Date line out, and an empty body still announces a length of 0.
  AppendResponseHead(not_allowed, false, "", head);
  EXPECT_EQ(head,
            "HTTP/1.1 405 Method Not Allowed\r\n"
            "Server: vorel\r\n"
            "X-Frame-Options: SAMEORIGIN\r\n"
            "Content-Security-Policy: frame-ancestors 'self'\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Content-Type: text/html; charset=utf-8\r\n"
            "Content-Length: 0\r\n"
            "Allow: GET, HEAD\r\n"
            "Connection: close\r\n"
            "\r\n");
}

}  // namespace
}  // namespace vorel::http
