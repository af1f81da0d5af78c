// The HTML the host writes itself: the short pages it answers with when no
// page script runs (not found, bad request, too large, ...) and the error
// report it appends to what a failed page wrote. Messages are plain words,
// HTML-escaped here. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "host/http/reply.h"

namespace vorel::http {

// "<p><b>Error</b>: " escaped message "</p>"
std::string ErrorReport(std::string_view message);

// A whole short page: the status as title and heading, then the message.
Reply HostPage(HttpStatus status, std::string_view message);

// The host's own messages.
inline constexpr std::string_view kNotFoundMessage = "There is no page at this address.";
inline constexpr std::string_view kNotOnThisBoardMessage = "This page is not part of this board.";
inline constexpr std::string_view kBadEncodingMessage =
    "The address or the form was not properly encoded (malformed %-escape or text that is not "
    "UTF-8).";
inline constexpr std::string_view kUnreadableRequestMessage = "The request could not be read.";
inline constexpr std::string_view kBodyTooLargeMessage = "The request's body is too large.";
inline constexpr std::string_view kHeaderTooLargeMessage = "The request's header is too large.";
inline constexpr std::string_view kNotAFormMessage =
    "The posted data could not be read: it was not sent as an ordinary form.";
inline constexpr std::string_view kMethodMessage = "This address does not accept that method.";
inline constexpr std::string_view kUntellableLengthMessage =
    "The request's length could not be told from its header.";
inline constexpr std::string_view kUnknownCodingMessage =
    "The request's body was sent in a transfer coding this server does not take.";
inline constexpr std::string_view kHostMessage =
    "The request must name its host in one Host header.";
inline constexpr std::string_view kPageFailedMessage = "The page could not be made.";

}  // namespace vorel::http
