/*
 * Exercises the request object through the lookups a page makes, its closing, and its interface
 * and reference-count behaviour. The fixture builds a fresh object for each test from fixed query,
 * form and cookie lists, so closing it in one test can't reach another. The expected texts follow
 * from the order of those lists, in which some names occur twice in different case.
 */
#include "http/page_request.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

class PageRequestTest : public ::testing::Test {
 protected:
  // The pairs that differ only in case are what give the lookups their meaning: topic is empty and
  // stands before Topic, so taking the last match, or skipping an empty one, would read "second".
  // In the same way Name must win over name in the form.
  com::ComPtr<PageRequest> request_ = MakeHostObject<PageRequest>(
      NameValues{{"nextrecord", "60"}, {"topic", ""}, {"Topic", "second"}},
      NameValues{{"Name", "Kim"}, {"E-Mail", "kim@x.tw"}, {"message", "a<b"}, {"name", "later"}},
      std::vector<RequestCookie>{{"other", {{"Name", "not ours"}}},
                                 {"talven", {{"Name", "Kim"}, {"E-Mail", "k@x"}, {"icq", "7"}}},
                                 {"plain", {{"", "p"}}}});
};

TEST_F(PageRequestTest, LookupsIgnoreCaseAndTakeTheFirstValue) {
  struct Case {
    const char* label;
    Value got;
    std::string expected;
  };
  const Case cases[] = {
      {"query as named", request_->QueryString("nextrecord"), "60"},
      {"query upper case", request_->QueryString("NEXTRECORD"), "60"},
      {"first of repeated query names", request_->QueryString("TOPIC"), ""},
      {"form mixed case", request_->Form("name"), "Kim"},
      {"form E-MAIL", request_->Form("E-MAIL"), "kim@x.tw"},
      {"form e-mail", request_->Form("e-mail"), "kim@x.tw"},
      {"form MESSAGE", request_->Form("MESSAGE"), "a<b"},
      {"cookie key", request_->Cookies("talven", "E-Mail"), "k@x"},
      {"cookie name and key in other case", request_->Cookies("TALVEN", "ICQ"), "7"},
      {"plain cookie under the empty key", request_->Cookies("plain", ""), "p"},
  };
  for (const Case& c : cases) {
    // The kind is checked besides the text, because an item that is present with an empty value,
    // as TOPIC is here, must still read as text.
    EXPECT_EQ(c.got.kind(), ValueKind::kText) << c.label;
    EXPECT_EQ(c.got.ToText(), c.expected) << c.label;
  }
}

TEST_F(PageRequestTest, MissingItemsReadAsEmpty) {
  struct Case {
    const char* label;
    Value got;
  };
  // Name exists in the form and in cookies but not in the query, so a query lookup must not fall
  // through to them. The cookie talven has keys, none of them empty, so asking for its empty key
  // finds nothing.
  const Case cases[] = {
      {"query parameter", request_->QueryString("replyid")},
      {"query name from the form", request_->QueryString("Name")},
      {"form field", request_->Form("windows")},
      {"cookie", request_->Cookies("nothere", "Name")},
      {"cookie key", request_->Cookies("talven", "pro")},
      {"empty key of a cookie with keys", request_->Cookies("talven", "")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.got.is_empty()) << c.label;
    // A missing item also compares equal to an empty text, so a page that compares with "" covers
    // both cases.
    EXPECT_TRUE(c.got == Value("")) << c.label;
  }
}

TEST_F(PageRequestTest, RefusesUseAfterTheObjectIsClosed) {
  request_->Close();
  EXPECT_THROW(request_->QueryString("nextrecord"), HostError);
  EXPECT_THROW(request_->Form("Name"), HostError);
  EXPECT_THROW(request_->Cookies("talven", "Name"), HostError);
}

TEST_F(PageRequestTest, AnswersQueriesForItsOwnInterfaceOnly) {
  com::ComPtr<com::IUnknown> unknown;
  ASSERT_EQ(request_->QueryInterface(com::IUnknown::kIid, unknown.PutVoid()), com::HResult::kOk);
  com::ComPtr<IRequest> again = unknown.As<IRequest>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again.get(), static_cast<IRequest*>(request_.get()));
  EXPECT_FALSE(unknown.As<IResponse>());
  // The id is one the object does support, so the refusal comes from the null target alone.
  EXPECT_EQ(request_->QueryInterface(IRequest::kIid, nullptr), com::HResult::kPointer);
  // The test's pointer, `unknown` and `again` hold it: three references.
  EXPECT_EQ(request_->AddRef(), 4u);
  // Gives back the reference taken by AddRef above; without it the count would never reach zero
  // when the three pointers go.
  EXPECT_EQ(request_->Release(), 3u);
}

}  // namespace
}  // namespace vorel::http
