// Turning what a page left in its response into the reply that is sent, and
// a reply into the bytes of its status line and headers: one Set-Cookie per
// cookie (keys percent-encoded in the host's form for cookies with keys),
// expiry dates converted from the server's local time to GMT, the error
// report of a failed page. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "http/page_response.h"
#include "http/reply.h"
#include "pagehost/page_script.h"

namespace vorel::http {

// How long a client is asked to wait before trying a page that was unavailable.
inline constexpr std::string_view kRetryAfterSeconds = "60";

// "Wdy, DD Mon YYYY HH:MM:SS GMT" of a moment given in the server's local time.
std::string LocalTimeToHttpDate(const DateTime& local);

// The value of the cookie's Set-Cookie header:
// "talven=Name=<enc>&E%2DMail=<enc>&icq=<enc>; expires=<HTTP date>; path=/".
// A cookie whose only key is the empty key is sent as a plain "name=<enc>".
std::string SetCookieHeaderValue(const ResponseCookie& cookie);

// The redirect target as a Location value: control characters, blanks and
// bytes beyond ASCII percent-encoded, so no target can break the header.
std::string LocationHeaderValue(std::string_view url);

// The reply for a page that ran with this outcome. Success: 200 with the
// written body, or 302 to the redirect with no body. Failure: the written
// body followed by the error report, 500 (400 for bad input), no redirect.
// Unavailable: 503 with a short page of the message in place of what was
// written and Retry-After kRetryAfterSeconds. Forbidden: 403, too many:
// 429 with the outcome's Retry-After, each a short page of the message in
// place of what was written. The cookies the page set go out in every case.
Reply AssemblePageReply(ResponseState state, const PageScriptOutcome& outcome);

// Appends the status line and headers (ending in the blank line) to `out`.
// `date` is the Date header's value; omitted when empty. Every answer says
// that only the board's own pages may frame it and that its type is as sent
// (X-Frame-Options, Content-Security-Policy frame-ancestors,
// X-Content-Type-Options).
void AppendResponseHead(const Reply& reply, bool keep_alive, std::string_view date,
                        std::string& out);

}  // namespace vorel::http
