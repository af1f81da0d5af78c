/*
 * Covers the buffered response: writes, cookies and redirects are recorded in any order, and
 * taking the state ends the page. Most checks read the live state through state(), while the last
 * ones take it and then expect further calls to throw. The header test goes through the separate
 * headers interface and sets accepted values beside a table of refused ones.
 */
#include "http/page_response.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorel::http {
namespace {

// The cookie's keys as "key=value" pairs joined by " | ", for whole comparison.
std::string KeysOf(const ResponseCookie& cookie) {
  std::string out;
  for (const NameValue& key : cookie.keys) {
    // The separator goes in front of each pair but the first, so a cookie without keys gives an
    // empty text.
    if (!out.empty()) out += " | ";
    out += key.name + "=" + key.value;
  }
  return out;
}

class PageResponseTest : public ::testing::Test {
 protected:
  com::ComPtr<PageResponse> response_ = MakeHostObject<PageResponse>();
};

TEST_F(PageResponseTest, BuffersWritesInOrder) {
  response_->Write("<html><body onload=\"javascript:window.close()\">");
  // An empty write must leave no trace in the body.
  response_->Write("");
  response_->Write("</body></html>");
  EXPECT_EQ(response_->state().body,
            "<html><body onload=\"javascript:window.close()\"></body></html>");
}

TEST_F(PageResponseTest, SharedTextsAreKeptByReferenceInWritingOrder) {
  const auto page = std::make_shared<const std::string>("<table>cards</table>");
  response_->Write("<html>");
  response_->WriteShared(page);
  response_->Write("</html>");
  // Refers to the response's own state, which TakeState moves away, so the checks through `body`
  // have to come before that call.
  const BodyChunks& body = response_->state().body;
  EXPECT_EQ(body, "<html><table>cards</table></html>");
  ASSERT_EQ(body.chunks().size(), 3u);
  // Compares the pointers, not the texts: the middle chunk must be the very string that was passed
  // in, which an equal copy would fail.
  EXPECT_EQ(body.chunks()[1].shared, page);
  EXPECT_EQ(response_->TakeState().body, "<html><table>cards</table></html>");
  EXPECT_THROW(response_->WriteShared(page), HostError);
}

TEST_F(PageResponseTest, CookiesSetAfterWritingAreKeptWithKeysInFirstSetOrder) {
  response_->Write("text first");
  response_->SetCookie("talven", "Name", "Kim");
  response_->SetCookie("talven", "E-Mail", "kim@x.tw");
  response_->SetCookie("talven", "icq", "");
  response_->SetCookie("TALVEN", "name", "Lee");  // same cookie, same key
  response_->SetCookieExpires("talven", DateTime{2005, 9, 9});
  // Stops the test here when the list is empty, as front() would then be undefined.
  ASSERT_EQ(response_->state().cookies.size(), 1u);
  const ResponseCookie& cookie = response_->state().cookies.front();
  EXPECT_EQ(cookie.name, "talven");
  // Kim was replaced by Lee under the first spelling, "Name", and in first place. The key icq
  // stays in the list although its value is empty.
  EXPECT_EQ(KeysOf(cookie), "Name=Lee | E-Mail=kim@x.tw | icq=");
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(cookie.expires, (DateTime{2005, 9, 9}));
  EXPECT_EQ(response_->state().body, "text first");
}

TEST_F(PageResponseTest, RedirectAfterWritingIsRecordedAndTheFirstStands) {
  response_->Write("<html>");
  response_->Redirect("sort.asp?nextrecord=30");
  response_->Redirect("elsewhere.asp");
  // Writing stays allowed after a redirect; only closing the response ends it.
  response_->Write("</html>");
  EXPECT_EQ(response_->state().redirect, "sort.asp?nextrecord=30");
}

TEST_F(PageResponseTest, TakingTheStateEndsThePage) {
  response_->Write("abc");
  response_->SetCookie("talven", "Name", "Kim");
  ResponseState state = response_->TakeState();
  EXPECT_EQ(state.body, "abc");
  EXPECT_EQ(state.cookies.size(), 1u);
  EXPECT_THROW(response_->Write("late"), HostError);
  EXPECT_THROW(response_->Redirect("x"), HostError);
  EXPECT_THROW(response_->SetCookie("talven", "Name", "x"), HostError);
  // The date doesn't matter, because the check for an open response comes before any use of it.
  EXPECT_THROW(response_->SetCookieExpires("talven", DateTime{}), HostError);
}

// What a page adds to its headers can't break or replace the host's own.
TEST_F(PageResponseTest, HeadersAPageAddsAreChecked) {
  // Gets the second interface from an IResponse pointer, so the lookup in
  // PageResponse::QueryInterface is tested along the way.
  com::ComPtr<IResponseHeaders> headers =
      com::ComPtr<IResponse>(response_.get()).As<IResponseHeaders>();
  ASSERT_TRUE(headers);
  headers->AddHeader("Link", "</feed.atom>; rel=\"alternate\"");
  headers->SetEntityTag("b1-2f");
  headers->SetCacheControl("no-cache");
  headers->SetContentType("application/atom+xml; charset=utf-8");
  struct Refused {
    const char* label;
    std::function<void()> call;
  };
  // Each call breaks one rule only, so a missing check shows up under its own label. The NUL case
  // passes its length of 3, because a text built from the bare literal would end before the NUL
  // and be the valid value "a". The lower-case content-length shows that the host's names are
  // matched without regard to case.
  const Refused refused[] = {
      {"line break in a value", [&] { headers->AddHeader("Link", "a\r\nSet-Cookie: x=1"); }},
      {"NUL in a value", [&] { headers->AddHeader("Link", std::string("a\0b", 3)); }},
      {"blank in a name", [&] { headers->AddHeader("X Y", "1"); }},
      {"colon in a name", [&] { headers->AddHeader("X:", "1"); }},
      {"empty name", [&] { headers->AddHeader("", "1"); }},
      {"the host's Content-Length", [&] { headers->AddHeader("content-length", "1"); }},
      {"the host's Set-Cookie", [&] { headers->AddHeader("Set-Cookie", "x=1"); }},
      {"the host's ETag", [&] { headers->AddHeader("ETag", "\"x\""); }},
      {"a quote in a tag", [&] { headers->SetEntityTag("a\"b"); }},
      {"a blank in a tag", [&] { headers->SetEntityTag("a b"); }},
      {"an empty tag", [&] { headers->SetEntityTag(""); }},
      {"line break in Cache-Control", [&] { headers->SetCacheControl("no-cache\r\nX: 1"); }},
      {"a type the host does not send", [&] { headers->SetContentType("image/svg+xml"); }},
  };
  for (const Refused& r : refused) {
    EXPECT_THROW(r.call(), HostError) << r.label;
  }
  // Taken after all the refusals: the values below must be those set at the start, which shows
  // that no refused call changed anything.
  const ResponseState state = response_->TakeState();
  EXPECT_EQ(state.entity_tag, "b1-2f");
  EXPECT_EQ(state.cache_control, "no-cache");
  EXPECT_EQ(state.content_type, "application/atom+xml; charset=utf-8");
  ASSERT_EQ(state.headers.size(), 1u);
  EXPECT_EQ(state.headers[0].second, "</feed.atom>; rel=\"alternate\"");
  // The object is still alive through `headers`, and the tag is a valid one, so the exception
  // comes from the closed state.
  EXPECT_THROW(headers->SetEntityTag("late"), HostError) << "after the page";
}

}  // namespace
}  // namespace vorel::http
