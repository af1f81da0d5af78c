/*
 * Builds the host's own HTML by joining strings. HostPage makes one title from the numeric code,
 * the Chinese phrase and the English phrase, uses it twice, and puts the message below. Only the
 * message passes through EscapeMarkup; the title goes in as it is, so the phrases must hold no
 * markup characters.
 */
#include "http/host_pages.h"

#include <cstdio>

#include "base/markup_escape.h"

namespace vorel::http {

std::string ErrorReport(std::string_view message) {
  return "<p><b>Error</b>: " + EscapeMarkup(message, Markup::kHtml) + "</p>";
}

std::string_view ChineseReasonPhrase(HttpStatus status) {
  switch (status) {
    case HttpStatus::kOk:
      return "成功";
    case HttpStatus::kFound:
      return "已移至他處";
    case HttpStatus::kNotModified:
      return "未修改";
    case HttpStatus::kBadRequest:
      return "錯誤的要求";
    case HttpStatus::kForbidden:
      return "禁止存取";
    case HttpStatus::kNotFound:
      return "找不到網頁";
    case HttpStatus::kMethodNotAllowed:
      return "不接受此方法";
    case HttpStatus::kPayloadTooLarge:
      return "要求太大";
    case HttpStatus::kUnsupportedMediaType:
      return "不支援的資料格式";
    case HttpStatus::kTooManyRequests:
      return "要求太多";
    case HttpStatus::kInternalServerError:
      return "伺服器內部錯誤";
    case HttpStatus::kNotImplemented:
      return "尚未支援";
    case HttpStatus::kServiceUnavailable:
      return "暫時無法服務";
  }
  // A value with no case above gets this general word, so the title still has its Chinese part.
  return "錯誤";
}

Reply HostPage(HttpStatus status, std::string_view message) {
  // A three-digit status takes four bytes with its NUL; snprintf would cut a longer number short
  // rather than overrun the array.
  char code[8];
  std::snprintf(code, sizeof code, "%d", static_cast<int>(status));
  const std::string title = std::string(code) + " " + std::string(ChineseReasonPhrase(status)) +
                            " " + std::string(ReasonPhrase(status));
  // content_type keeps the value a new Reply has; it must agree with the charset in the meta tag
  // below.
  Reply reply;
  reply.status = status;
  // The board's colours and font (its head's style sheet and body).
  reply.body =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<STYLE>A {COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 10pt; TEXT-DECORATION: none}\r\n"
      "A:hover {TEXT-DECORATION: underline}\r\n"
      "BODY {COLOR: #ffffff; FONT-FAMILY: arial; FONT-SIZE: 10pt}</STYLE>"
      "<title>" +
      title + "</title></head><body bgcolor=336699><h1>" + title + "</h1><p>" +
      EscapeMarkup(message, Markup::kHtml) +
      "</p><p><a href=/sort.asp>回留言版 Back to the board</a></p></body></html>";
  return reply;
}

}  // namespace vorel::http
