// The HTML the host writes itself: the short pages it answers with when no
// page script runs (not found, bad request, too large, ...) and the error
// report it appends to what a failed page wrote. A short page is in the
// board's own plain style and language: the status in Traditional Chinese
// with the English phrase beside it, then the message (each message is
// Chinese, a colon, then English). Messages are plain words, HTML-escaped
// here; never an exception's text. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "http/reply.h"

namespace vorel::http {

// "<p><b>Error</b>: " escaped message "</p>"
std::string ErrorReport(std::string_view message);

// The status's name in Traditional Chinese ("找不到網頁" for 404).
std::string_view ChineseReasonPhrase(HttpStatus status);

// A whole short page, UTF-8: "404 找不到網頁 Not Found" as title and
// heading, the message, and a link back to the board.
Reply HostPage(HttpStatus status, std::string_view message);

}  // namespace vorel::http
