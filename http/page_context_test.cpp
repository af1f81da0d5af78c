#include "http/page_context.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

class PageContextTest : public ::testing::Test {
 protected:
  com::ComPtr<PageRequest> request_ = MakeHostObject<PageRequest>(
      NameValues{{"nextrecord", "30"}}, NameValues{}, std::vector<RequestCookie>{});
  com::ComPtr<PageResponse> response_ = MakeHostObject<PageResponse>();
  com::ComPtr<PageContext> context_ = MakeHostObject<PageContext>(request_, response_);
};

TEST_F(PageContextTest, HandsOutNewReferencesToThePagesObjects) {
  com::ComPtr<IRequest> request = context_->Request();
  com::ComPtr<IResponse> response = context_->Response();
  EXPECT_EQ(request.get(), static_cast<IRequest*>(request_.get()));
  EXPECT_EQ(response.get(), static_cast<IResponse*>(response_.get()));
  // Held by the test, the context and the reference just handed out.
  EXPECT_EQ(request->AddRef(), 4u);
  request->Release();
  EXPECT_TRUE(context_->Server());
  EXPECT_TRUE(context_->Session());
  EXPECT_TRUE(context_->Server().As<IServer>());
  EXPECT_FALSE(context_->Server().As<ISession>());
  EXPECT_EQ(context_->Request()->QueryString("NextRecord").ToText(), "30");
}

TEST_F(PageContextTest, EndingThePageClosesAllFiveObjects) {
  com::ComPtr<IServer> server = context_->Server();
  com::ComPtr<ISession> session = context_->Session();
  context_->EndPage();
  EXPECT_THROW(context_->Request(), HostError);
  EXPECT_THROW(context_->Response(), HostError);
  EXPECT_THROW(context_->Server(), HostError);
  EXPECT_THROW(context_->Session(), HostError);
  EXPECT_THROW(request_->QueryString("nextrecord"), HostError);
  EXPECT_THROW(response_->Write("x"), HostError);
  // A component that kept references can still let go of them.
  EXPECT_EQ(server->AddRef(), 3u);
  EXPECT_EQ(server->Release(), 2u);
}

TEST(HostObjectTest, LastReleaseDeletesTheObject) {
  // Run under the address sanitizer or valgrind, a leak or double delete shows here.
  IResponse* raw = MakeHostObject<PageResponse>().Detach();
  EXPECT_EQ(raw->AddRef(), 2u);
  EXPECT_EQ(raw->Release(), 1u);
  EXPECT_EQ(raw->Release(), 0u);
}

}  // namespace
}  // namespace vorel::http
