/*
 * Checks the host's short pages byte for byte, and the wording rule of the messages shown to
 * visitors. The first test runs HostPage over a table of error statuses with one message that
 * needs escaping; the second looks only at the message constants and builds no page.
 */
#include "http/host_pages.h"

#include <gtest/gtest.h>

#include "http/visitor_messages.h"
#include "pagehost/visitor_messages.h"

namespace vorel::http {
namespace {

TEST(HostPageTest, EveryStatusHasAShortPageInChineseWithTheEnglishBeside) {
  struct Case {
    HttpStatus status;
    const char* heading;
  };
  const Case cases[] = {
      {HttpStatus::kBadRequest, "400 錯誤的要求 Bad Request"},
      {HttpStatus::kForbidden, "403 禁止存取 Forbidden"},
      {HttpStatus::kNotFound, "404 找不到網頁 Not Found"},
      {HttpStatus::kMethodNotAllowed, "405 不接受此方法 Method Not Allowed"},
      {HttpStatus::kPayloadTooLarge, "413 要求太大 Payload Too Large"},
      {HttpStatus::kUnsupportedMediaType, "415 不支援的資料格式 Unsupported Media Type"},
      {HttpStatus::kTooManyRequests, "429 要求太多 Too Many Requests"},
      {HttpStatus::kInternalServerError, "500 伺服器內部錯誤 Internal Server Error"},
      {HttpStatus::kNotImplemented, "501 尚未支援 Not Implemented"},
      {HttpStatus::kServiceUnavailable, "503 暫時無法服務 Service Unavailable"},
  };
  for (const Case& c : cases) {
    // The message holds <, > and &, which must come out as entities, while the Chinese text passes
    // through unchanged.
    const Reply reply = HostPage(c.status, "訊息 <1>: a message & more.");
    const std::string body = reply.body.Text();
    EXPECT_EQ(reply.status, c.status) << c.heading;
    EXPECT_EQ(reply.content_type, "text/html; charset=utf-8") << c.heading;
    // The whole body is compared, with the heading expected both as title and as h1, so a change
    // to HostPage's style sheet or link has to be repeated here.
    EXPECT_EQ(body,
              std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=utf-8\"><STYLE>A {COLOR: #ffffff; FONT-FAMILY: arial; "
                          "FONT-SIZE: 10pt; TEXT-DECORATION: none}\r\n"
                          "A:hover {TEXT-DECORATION: underline}\r\n"
                          "BODY {COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 10pt}</STYLE>"
                          "<title>") +
                  c.heading + "</title></head><body bgcolor=336699><h1>" + c.heading +
                  "</h1><p>訊息 &lt;1&gt;: a message &amp; more.</p>"
                  "<p><a href=/sort.asp>回留言版 Back to the board</a></p></body></html>")
        << c.heading;
  }
}

TEST(HostPageTest, TheHostsMessagesAreChineseThenEnglish) {
  for (const std::string_view message :
       {kNotFoundMessage, kNotOnThisBoardMessage, kBadEncodingMessage, kUnreadableRequestMessage,
        kBodyTooLargeMessage, kHeaderTooLargeMessage, kNotAFormMessage, kMethodMessage,
        kUntellableLengthMessage, kUnknownCodingMessage, kHostMessage, kPageFailedMessage}) {
    const std::size_t colon = message.find(": ");
    // An ASSERT, because with npos the index colon + 2 would wrap round to 1 and the capital check
    // would read a byte near the front.
    ASSERT_NE(colon, std::string_view::npos) << message;
    // UTF-8 characters from U+0800 up begin with a byte of 0xE0 or more, while an English letter
    // such as N is 0x4E. Without the cast a signed char would make such a lead byte negative.
    EXPECT_GE(static_cast<unsigned char>(message.front()), 0xE0) << message;  // a CJK character
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(message[colon + 2]))) << message;
  }
}

}  // namespace
}  // namespace vorel::http
