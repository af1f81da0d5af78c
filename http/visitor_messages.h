// What the HTTP server tells a visitor on its short pages (see host_pages.h),
// each text written here once: Traditional Chinese, a colon, then English.
// A page that failed without a message of its own gets the page host's
// kPageFailedMessage. Constants; any thread.
#pragma once

#include <string_view>

namespace vorel::http {

inline constexpr std::string_view kNotFoundMessage =
    "這個網址沒有網頁: There is no page at this address.";
inline constexpr std::string_view kNotOnThisBoardMessage =
    "這個網頁不屬於本留言版: This page is not part of this board.";
inline constexpr std::string_view kBadEncodingMessage =
    "網址或表單的編碼有誤（錯誤的 % 編碼，或不是 UTF-8 的文字）: The address or the form was not "
    "properly encoded (malformed %-escape or text that is not UTF-8).";
inline constexpr std::string_view kUnreadableRequestMessage =
    "無法讀取這個要求: The request could not be read.";
inline constexpr std::string_view kBodyTooLargeMessage =
    "要求的內容太大: The request's body is too large.";
inline constexpr std::string_view kHeaderTooLargeMessage =
    "要求的標頭太大: The request's header is too large.";
inline constexpr std::string_view kNotAFormMessage =
    "無法讀取送出的資料，它不是以一般表單送出的: The posted data could not be read: it was not "
    "sent as an ordinary form.";
inline constexpr std::string_view kMethodMessage =
    "這個網址不接受這種方法: This address does not accept that method.";
inline constexpr std::string_view kUntellableLengthMessage =
    "無法從標頭得知要求的長度: The request's length could not be told from its header.";
inline constexpr std::string_view kUnknownCodingMessage =
    "要求的內容以本伺服器不接受的傳輸編碼送出: The request's body was sent in a transfer "
    "coding this server does not take.";
inline constexpr std::string_view kHostMessage =
    "要求必須以一個 Host 標頭指明主機: The request must name its host in one Host header.";
inline constexpr std::string_view kWritesBusyMessage =
    "此刻正在儲存的留言太多，請過幾秒鐘再送一次: Too many entries are being saved at this moment; "
    "please send yours again in a few seconds.";

}  // namespace vorel::http
