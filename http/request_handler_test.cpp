/*
 * Drives RequestHandler end to end with a real temporary site folder and a fake page runner. A
 * test puts its page behaviour into script_, sends a request through Handle or handler_, and
 * checks the reply and, where it matters, which methods calls_ recorded. An empty calls_ is the
 * proof that a request was turned away before its page ran. Some tests also write the reply out
 * with AppendResponseHead, to check the header lines a client would get. Each test gets a new
 * fixture, so cache, log throttle and files start fresh.
 */
#include "http/request_handler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "http/response_assembly.h"
#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {

namespace fs = std::filesystem;

// The opening and closing pieces of the save's close page.
constexpr std::string_view kCloseOpening = "<html><body onload=\"javascript:window.close()\">";
constexpr std::string_view kCloseEnd = "</body></html>";

// A handler over a small site whose page runner is a fake: it records which
// method it was asked to run and lets the test's script act on the context.
class RequestHandlerTest : public ::testing::Test {
 protected:
  using Script = std::function<PageScriptOutcome(IScriptingContext&)>;

  // Runs after handler_ is built, so the tests depend on files being read when they are asked for
  // and not when the handler is made.
  RequestHandlerTest() { site_.Put("images/LEVEL3.gif", "GIF89a"); }

  // Leaves out validators and gzip; tests that need those fill an IncomingRequest themselves. The
  // request holds views of the arguments, which live until the call returns.
  Reply Handle(HttpMethod method, std::string_view target, std::string_view body = {},
               std::string_view content_type = {}, std::string_view cookie = {}) {
    IncomingRequest request;
    request.method = method;
    request.target = target;
    request.body = body;
    request.content_type = content_type;
    request.cookie = cookie;
    return handler_.Handle(request);
  }

  vorel::testing::TempFolder site_;
  std::vector<std::string> calls_;  // "progid.method"
  // The default page writes nothing and succeeds, for tests that care just about routing.
  Script script_ = [](IScriptingContext&) { return PageScriptOutcome{}; };
  // Declared last because members are built in order: it reads site_.path() while being made. The
  // lambda looks up script_ at the time of the call, so a test may replace the script after the
  // handler exists.
  RequestHandler handler_{
      SiteFiles(site_.path(), {}),
      [this](std::string_view progid, std::string_view method, IScriptingContext& context) {
        calls_.push_back(std::string(progid) + "." + std::string(method));
        return script_(context);
      }};
};

TEST_F(RequestHandlerTest, EachBoardPageRunsItsMethodWhateverTheCase) {
  struct Case {
    const char* label;
    HttpMethod method;
    std::string_view target;
    std::string expected_call;
  };
  // The posts here have no body and no content type, which is allowed; the form type is checked
  // only when there is a body.
  const Case cases[] = {
      {"board", HttpMethod::kGet, "/sort.asp", "vorel.book.book"},
      {"board upper case with query", HttpMethod::kGet, "/SORT.ASP?nextrecord=60",
       "vorel.book.book"},
      {"board posted", HttpMethod::kPost, "/Sort.asp", "vorel.book.book"},
      {"entry form", HttpMethod::kGet, "/SortInput.asp?windows=this", "vorel.book.into"},
      {"save", HttpMethod::kPost, "/sortsave.asp", "vorel.book.Savetodb"},
      {"save upper case", HttpMethod::kPost, "/SORTSAVE.asp", "vorel.book.Savetodb"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison below also fails if a page ran twice.
    calls_.clear();
    const Reply reply = Handle(c.method, c.target);
    EXPECT_EQ(reply.status, HttpStatus::kOk) << c.label;
    EXPECT_EQ(calls_, std::vector<std::string>{c.expected_call}) << c.label;
  }
}

// A save reached by a link (a crawler, a prefetcher, an image on another
// site) made an empty entry: only a post runs the save.
TEST_F(RequestHandlerTest, SaveByAnyMethodButPostIsRefusedWithoutRunningTheSave) {
  struct Case {
    const char* label;
    HttpMethod method;
    std::string_view target;
  };
  // The first case carries a complete entry in its query, to show that good input doesn't make up
  // for the wrong method.
  const Case cases[] = {
      {"GET", HttpMethod::kGet, "/sortsave.asp?Name=Kim&message=hi"},
      {"GET upper case", HttpMethod::kGet, "/SORTSAVE.ASP"},
      {"HEAD", HttpMethod::kHead, "/sortsave.asp"},
      {"another method", HttpMethod::kOther, "/sortsave.asp"},
  };
  for (const Case& c : cases) {
    const Reply reply = Handle(c.method, c.target);
    EXPECT_EQ(reply.status, HttpStatus::kMethodNotAllowed) << c.label;
    // The Allow header must name what would have worked.
    EXPECT_EQ(reply.allow, "POST") << c.label;
    EXPECT_NE(reply.body.Text().find("This address does not accept that method."),
              std::string::npos)
        << c.label;
  }
  EXPECT_TRUE(calls_.empty());
}

// The board and the entry form take GET, HEAD and POST, and no other.
TEST_F(RequestHandlerTest, BoardAndFormTakeGetHeadAndPost) {
  for (const std::string_view target : {"/sort.asp", "/sortinput.asp"}) {
    for (const HttpMethod method : {HttpMethod::kGet, HttpMethod::kHead, HttpMethod::kPost}) {
      EXPECT_EQ(Handle(method, target).status, HttpStatus::kOk) << target;
    }
    const Reply other = Handle(HttpMethod::kOther, target);
    EXPECT_EQ(other.status, HttpStatus::kMethodNotAllowed) << target;
    EXPECT_EQ(other.allow, "GET, HEAD, POST") << target;
  }
  // Two pages times the three accepted methods; the two kOther requests must have added nothing.
  EXPECT_EQ(calls_.size(), 6u);
}

TEST_F(RequestHandlerTest, RootRedirectsToTheBoardAndOtherSitePagesAreNotHere) {
  const Reply root = Handle(HttpMethod::kGet, "/");
  EXPECT_EQ(root.status, HttpStatus::kFound);
  EXPECT_EQ(root.location, "/sort.asp");
  for (const std::string_view target :
       {"/talvensend.asp", "/ICQ.asp?ICQ=12345", "/talvenshow.asp?answer=no"}) {
    // Sent as a post on purpose. If these paths fell through to the static files, the method check
    // there would answer 405 instead of 404.
    const Reply reply = Handle(HttpMethod::kPost, target);
    EXPECT_EQ(reply.status, HttpStatus::kNotFound) << target;
    EXPECT_NE(reply.body.Text().find("not part of this board"), std::string::npos) << target;
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(RequestHandlerTest, PageReadsTheDecodedQueryFormAndCookie) {
  // Asks for names in another case than they are sent in ("TOPIC" for topic, "e-mail" for E-Mail),
  // and for one form field that isn't there.
  script_ = [](IScriptingContext& context) {
    com::ComPtr<IRequest> request = context.Request();
    context.Response()->Write(
        request->QueryString("TOPIC").ToText() + "|" + request->Form("e-mail").ToText() + "|" +
        request->Cookies("talven", "E-MAIL").ToText() + "|" + request->Form("missing").ToText());
    return PageScriptOutcome{};
  };
  const Reply reply =
      Handle(HttpMethod::kPost, "/sortsave.asp?topic=%E5%9B%9E+x", "Name=Kim&E-Mail=kim%40x.tw",
             "application/x-www-form-urlencoded", "talven=Name=Kim&E%2DMail=old%40x%2Etw");
  // The query's three escapes are one UTF-8 character and its "+" a space. In the cookie %2D is
  // the "-" of E-Mail and %2E a dot. The missing field reads as empty text, which leaves the bar
  // at the end.
  EXPECT_EQ(reply.body, "\xE5\x9B\x9E x|kim@x.tw|old@x.tw|");
  const Reply with_charset = Handle(HttpMethod::kPost, "/sortsave.asp", "E-Mail=a",
                                    "Application/X-WWW-Form-Urlencoded; charset=UTF-8");
  // No query and no cookie this time, so three of the four parts are empty. The type matches in
  // mixed case and with a charset after it.
  EXPECT_EQ(with_charset.body, "|a||");
}

TEST_F(RequestHandlerTest, BadlyEncodedInputIsRefusedBeforeThePageRuns) {
  struct Case {
    const char* label;
    std::string_view target;
    std::string_view body;
    HttpStatus expected;
  };
  // Two ways to fail, tried on query and form: an escape that is cut short or not hex, and bytes
  // that decode but are not UTF-8. %AF is a continuation byte with nothing before it, and %C0%AF
  // is an overlong form of "/".
  const Case cases[] = {
      {"malformed query escape", "/sort.asp?nextrecord=%3", "", HttpStatus::kBadRequest},
      {"query not UTF-8", "/sortinput.asp?topic=%AF%64", "", HttpStatus::kBadRequest},
      {"malformed form escape", "/sortsave.asp", "Name=%zz", HttpStatus::kBadRequest},
      {"form not UTF-8", "/sortsave.asp", "message=%C0%AF", HttpStatus::kBadRequest},
  };
  for (const Case& c : cases) {
    const Reply reply =
        Handle(HttpMethod::kPost, c.target, c.body, "application/x-www-form-urlencoded");
    EXPECT_EQ(reply.status, c.expected) << c.label;
    EXPECT_EQ(reply.content_type, "text/html; charset=utf-8") << c.label;
    // The visitor gets a short page, the operator the reason.
    EXPECT_FALSE(reply.log_detail.empty()) << c.label;
  }
  // A body of another type is refused by its type, without an attempt to decode it.
  const Reply multipart =
      Handle(HttpMethod::kPost, "/sortsave.asp", "--x\r\n", "multipart/form-data; boundary=x");
  EXPECT_EQ(multipart.status, HttpStatus::kUnsupportedMediaType);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(RequestHandlerTest, FailedSaveKeepsItsTextAndCookieAndLosesTheRedirect) {
  // Writes, sets a cookie and redirects before reporting bad input, so the reply has to choose
  // which of the three survive.
  script_ = [](IScriptingContext& context) {
    com::ComPtr<IResponse> response = context.Response();
    response->Write(kCloseOpening);
    response->SetCookie("talven", "Name", "Kim");
    response->Redirect("sort.asp?nextrecord=30");
    return PageScriptOutcome{PageScriptOutcome::Status::kBadInput, "No entry answers <id 9>.",
                             "replyid 9 names no row"};
  };
  const Reply reply = Handle(HttpMethod::kPost, "/sortsave.asp", "replyid=9&windows=this",
                             "application/x-www-form-urlencoded");
  EXPECT_EQ(reply.status, HttpStatus::kBadRequest);
  // The error is appended to what the page had written, and its angle brackets are escaped because
  // the message may repeat what the visitor sent.
  EXPECT_EQ(reply.body,
            std::string(kCloseOpening) + "<p><b>Error</b>: No entry answers &lt;id 9&gt;.</p>");
  // Following the redirect would hide the error from the visitor.
  EXPECT_EQ(reply.location, "");
  EXPECT_EQ(reply.set_cookies, std::vector<std::string>{"talven=Name=Kim; path=/"});
  // Taken from the outcome's third part as it stands, with no escaping, since it goes to the log
  // and not into a page.
  EXPECT_EQ(reply.log_detail, "replyid 9 names no row");
}

// A page that can't be made for now (the disk is full): 503 with a short
// page in place of what it wrote, Retry-After, its cookie; logged once a
// minute however many requests meet it.
TEST_F(RequestHandlerTest, AFullDiskIsA503ToTryAgainLaterLoggedOnceAMinute) {
  script_ = [](IScriptingContext& context) {
    com::ComPtr<IResponse> response = context.Response();
    response->Write(kCloseOpening);
    response->SetCookie("talven", "Name", "Kim");
    return PageScriptOutcome{PageScriptOutcome::Status::kUnavailable, "The disk is <full>.",
                             "sqlite: database or disk is full"};
  };
  // Three requests well within one minute: the first keeps its log detail, the second and third
  // get an empty one, and the visitor's reply is the same 503 each time.
  for (int i = 0; i < 3; ++i) {
    const Reply reply =
        Handle(HttpMethod::kPost, "/sortsave.asp", "Name=Kim", "application/x-www-form-urlencoded");
    EXPECT_EQ(reply.status, HttpStatus::kServiceUnavailable);
    const std::string body = reply.body.Text();
    EXPECT_NE(body.find("<h1>503 暫時無法服務 Service Unavailable</h1><p>The disk is "
                        "&lt;full&gt;.</p>"),
              std::string::npos)
        << body;
    // Unlike a bad input, which keeps the text already written, an unavailable page drops it.
    EXPECT_EQ(body.find(kCloseOpening), std::string::npos) << "in place of what it wrote";
    EXPECT_EQ(reply.set_cookies, std::vector<std::string>{"talven=Name=Kim; path=/"});
    EXPECT_EQ(reply.log_detail, i == 0 ? "sqlite: database or disk is full" : "")
        << "request " << i;
    std::string head;
    AppendResponseHead(reply, true, "", head);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // head begins with the status line.
    EXPECT_EQ(head.rfind("HTTP/1.1 503 Service Unavailable\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nRetry-After: 60\r\n"), std::string::npos) << head;
  }
}

TEST_F(RequestHandlerTest, RunnerThatThrowsGivesA500WithoutItsDetail) {
  // The return type is spelled out because the body has no return statement; it would be deduced
  // as void and not fit Script.
  script_ = [](IScriptingContext& context) -> PageScriptOutcome {
    context.Response()->Write(kCloseOpening);
    throw std::runtime_error("cannot open /srv/vorel/data/book.db");
  };
  const Reply reply = Handle(HttpMethod::kPost, "/sortsave.asp");
  EXPECT_EQ(reply.status, HttpStatus::kInternalServerError);
  // What the page wrote before the throw stays at the front of the reply.
  EXPECT_EQ(reply.body.Text().rfind(kCloseOpening, 0), 0u);
  // The exception names a path on the server, which belongs in the log and not in a page.
  EXPECT_EQ(reply.body.Text().find("/srv/vorel"), std::string::npos);
  EXPECT_NE(reply.log_detail.find("cannot open /srv/vorel/data/book.db"), std::string::npos);
}

TEST_F(RequestHandlerTest, RedirectAfterWritingSendsTheBrowserOnAndObjectsCloseAtTheEnd) {
  // Outlives the script on purpose, to try the response after its page has ended.
  com::ComPtr<IResponse> kept;
  script_ = [&kept](IScriptingContext& context) {
    kept = context.Response();
    kept->Write(kCloseOpening);
    kept->Redirect("sort.asp?nextrecord=30");
    kept->Write(kCloseEnd);
    return PageScriptOutcome{};
  };
  const Reply reply = Handle(HttpMethod::kPost, "/sortsave.asp", "windows=this",
                             "application/x-www-form-urlencoded");
  EXPECT_EQ(reply.status, HttpStatus::kFound);
  EXPECT_EQ(reply.location, "sort.asp?nextrecord=30");
  // A redirect that succeeds drops the text written before it and after it.
  EXPECT_EQ(reply.body, "");
  // Handle has ended the page by now, so a late write must fail loudly instead of being lost.
  EXPECT_THROW(kept->Write("after the page"), HostError);
}

TEST_F(RequestHandlerTest, StaticFilesAndMethods) {
  // Neither the case of the path nor the query matters for finding the file.
  const Reply image = Handle(HttpMethod::kGet, "/Images/level3.GIF?v=2");
  EXPECT_EQ(image.status, HttpStatus::kOk);
  EXPECT_EQ(image.content_type, "image/gif");
  EXPECT_EQ(image.body, "GIF89a");
  // The handler returns the body for HEAD too; leaving it out is the caller's part.
  EXPECT_EQ(Handle(HttpMethod::kHead, "/images/LEVEL3.gif").body, "GIF89a");
  EXPECT_EQ(Handle(HttpMethod::kGet, "/images/level4.gif").status, HttpStatus::kNotFound);
  // A path that climbs with escaped dots is not found, even though it would lead back to a file
  // that exists.
  EXPECT_EQ(Handle(HttpMethod::kGet, "/images/%2e%2e/images/LEVEL3.gif").status,
            HttpStatus::kNotFound);

  const Reply posted_file = Handle(HttpMethod::kPost, "/images/LEVEL3.gif");
  EXPECT_EQ(posted_file.status, HttpStatus::kMethodNotAllowed);
  EXPECT_EQ(posted_file.allow, "GET, HEAD");
  // An absolute-form target has to be turned into a path before the handler sees it.
  EXPECT_EQ(Handle(HttpMethod::kGet, "http://example.com/").status, HttpStatus::kBadRequest);
  EXPECT_TRUE(calls_.empty());
}

// A page that names its bytes gets 304 when the client has them, for GET
// and HEAD alike, with the same validators and headers; its gzip form has
// a tag of its own.
TEST_F(RequestHandlerTest, APagesTagAnswersConditionalRequestsPerContentCoding) {
  // 2000 bytes is over the 1024 from which a page is compressed; a shorter one would make the gzip
  // cases below fail.
  const std::string page(2000, 'x');  // long enough to go in gzip form
  script_ = [&page](IScriptingContext& context) {
    com::ComPtr<IResponseHeaders> headers = context.Response().As<IResponseHeaders>();
    // Given without quotes; the reply's tag has them.
    headers->SetEntityTag("b1-2");
    headers->SetCacheControl("no-cache");
    headers->AddHeader("Link", "</feed.atom>; rel=\"alternate\"");
    context.Response()->Write(page);
    return PageScriptOutcome{};
  };
  struct Case {
    const char* label;
    HttpMethod method;
    bool gzip;
    std::string_view if_none_match;
    HttpStatus status;
    std::string_view etag;
  };
  // The two crossed cases matter most: a client that holds one form and would now get the other
  // must receive the body. A star matches whichever form is due, and a post ignores the validator
  // though its tag matches.
  const Case cases[] = {
      {"plain, no validator", HttpMethod::kGet, false, "", HttpStatus::kOk, "\"b1-2\""},
      {"plain, its tag", HttpMethod::kGet, false, "\"b1-2\"", HttpStatus::kNotModified, "\"b1-2\""},
      {"HEAD, its tag", HttpMethod::kHead, false, "\"b1-2\"", HttpStatus::kNotModified, "\"b1-2\""},
      {"plain, an older tag", HttpMethod::kGet, false, "\"b1-1\"", HttpStatus::kOk, "\"b1-2\""},
      {"gzip, no validator", HttpMethod::kGet, true, "", HttpStatus::kOk, "\"b1-2-gzip\""},
      {"gzip, its tag", HttpMethod::kGet, true, "\"b1-2-gzip\"", HttpStatus::kNotModified,
       "\"b1-2-gzip\""},
      {"gzip, the plain form's tag", HttpMethod::kGet, true, "\"b1-2\"", HttpStatus::kOk,
       "\"b1-2-gzip\""},
      {"plain, the gzip form's tag", HttpMethod::kGet, false, "\"b1-2-gzip\"", HttpStatus::kOk,
       "\"b1-2\""},
      {"star", HttpMethod::kGet, true, "*", HttpStatus::kNotModified, "\"b1-2-gzip\""},
      {"a post runs the page", HttpMethod::kPost, false, "\"b1-2\"", HttpStatus::kOk, "\"b1-2\""},
  };
  for (const Case& c : cases) {
    IncomingRequest request;
    request.method = c.method;
    request.target = "/sort.asp";
    request.accepts_gzip = c.gzip;
    request.if_none_match = c.if_none_match;
    const Reply reply = handler_.Handle(request);
    EXPECT_EQ(reply.status, c.status) << c.label;
    EXPECT_EQ(reply.etag, c.etag) << c.label;
    EXPECT_EQ(reply.cache_control, "no-cache") << c.label;
    // Holds for the plain form and for a 304 as well, since a cache needs to know it in those
    // cases too.
    EXPECT_TRUE(reply.varies_by_encoding) << c.label;
    ASSERT_EQ(reply.headers.size(), 1u) << c.label;
    EXPECT_EQ(reply.headers[0].first, "Link") << c.label;
    std::string head;
    AppendResponseHead(reply, true, "", head);
    EXPECT_NE(head.find("\r\nETag: " + std::string(c.etag) + "\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nVary: Accept-Encoding\r\n"), std::string::npos) << head;
    // A 304 has no body, so its head must not describe one. The reply still carries a content
    // type, and it is the head that leaves it out.
    if (c.status == HttpStatus::kNotModified) {
      EXPECT_EQ(reply.SentSize(), 0u) << c.label;
      EXPECT_EQ(head.find("\r\nContent-Length:"), std::string::npos) << head;
      EXPECT_EQ(head.find("\r\nContent-Type:"), std::string::npos) << head;
    } else {
      EXPECT_EQ(reply.content_encoding, c.gzip ? "gzip" : "") << c.label;
    }
  }
}

// A failed page carries no validator: a later request can't be told that
// an error page is still good.
TEST_F(RequestHandlerTest, AFailedPageHasNoValidatorAndNoExceptionText) {
  script_ = [](IScriptingContext& context) -> PageScriptOutcome {
    // Sets the very tag the request below asks about, then throws: if the tag survived the
    // failure, the client would be told 304.
    context.Response().As<IResponseHeaders>()->SetEntityTag("b1-2");
    throw std::logic_error("vector::_M_range_check: __n (which is 7)");
  };
  IncomingRequest request;
  request.target = "/sort.asp";
  request.if_none_match = "\"b1-2\"";
  const Reply reply = handler_.Handle(request);
  EXPECT_EQ(reply.status, HttpStatus::kInternalServerError);
  EXPECT_EQ(reply.etag, "");
  EXPECT_EQ(reply.body.Text(),
            "<p><b>Error</b>: 無法產生這個網頁: The page could not be made.</p>");
  EXPECT_NE(reply.log_detail.find("_M_range_check"), std::string::npos);
}

TEST_F(RequestHandlerTest, StaticFilesCarryTheirLastChangeAndAStrongTag) {
  const fs::path file = site_.path() / "images" / "LEVEL3.gif";
  // Two days back, so that the date a day after the change, used below, still lies in the past;
  // HTTP gives no meaning to an If-Modified-Since in the future.
  const auto changed = fs::file_time_type::clock::now() - std::chrono::hours(48);
  fs::last_write_time(file, changed);
  const Reply first = Handle(HttpMethod::kGet, "/images/LEVEL3.gif");
  ASSERT_EQ(first.status, HttpStatus::kOk);
  EXPECT_EQ(first.cache_control, "public, max-age=86400");
  // ASSERT, because the optional is dereferenced in the next lines.
  ASSERT_TRUE(first.modified_seconds);
  EXPECT_EQ(first.last_modified, DateTime::FromUnixSeconds(*first.modified_seconds).ToHttpDate());
  ASSERT_GE(first.etag.size(), 3u);
  EXPECT_EQ(first.etag.front(), '"');
  // The file is six bytes long. Searching from position 0 gives 0 for a tag that starts this way
  // and npos for one that doesn't.
  EXPECT_NE(first.etag.rfind("\"6-", 0), std::string::npos) << first.etag;  // starts with the size

  const auto conditional = [this](std::string_view if_none_match, std::string_view since) {
    IncomingRequest request;
    request.target = "/images/LEVEL3.gif";
    request.if_none_match = if_none_match;
    request.if_modified_since = since;
    return handler_.Handle(request);
  };
  const std::string day_after =
      DateTime::FromUnixSeconds(*first.modified_seconds + 86400).ToHttpDate();
  const std::string day_before =
      DateTime::FromUnixSeconds(*first.modified_seconds - 86400).ToHttpDate();
  // A matching tag is enough, and so is a date equal to or later than the change; a date before it
  // gets the file again.
  EXPECT_EQ(conditional(first.etag, "").status, HttpStatus::kNotModified);
  EXPECT_EQ(conditional("", first.last_modified).status, HttpStatus::kNotModified);
  EXPECT_EQ(conditional("", day_after).status, HttpStatus::kNotModified);
  EXPECT_EQ(conditional("", day_before).status, HttpStatus::kOk);
  // The date alone would give 304, but a tag that doesn't match overrules it.
  EXPECT_EQ(conditional("\"other\"", day_after).status, HttpStatus::kOk) << "If-None-Match wins";
  const Reply not_modified = conditional(first.etag, "");
  EXPECT_EQ(not_modified.last_modified, first.last_modified);
  EXPECT_EQ(not_modified.cache_control, first.cache_control);

  // Rewritten with the same size: another tag.
  site_.Put("images/LEVEL3.gif", "GIF89b");
  // Still six bytes, so a tag made from the size alone would not change and a client would keep
  // the old picture.
  const Reply rewritten = Handle(HttpMethod::kGet, "/images/LEVEL3.gif");
  EXPECT_NE(rewritten.etag, first.etag);
  EXPECT_EQ(conditional(first.etag, "").status, HttpStatus::kOk);
}

}  // namespace
}  // namespace vorel::http
