/*
 * Builds the reply for a finished page script and serialises a reply's head for the wire.
 * AssemblePageReply encodes the cookies first, then lets the outcome's status choose between the
 * written body, a redirect, a short host page or the body with an error report. AppendResponseHead
 * later turns the reply's fields into header lines, leaving out those that are empty. Cookie and
 * Location values are percent-encoded on the way in, because the head writer copies values as they
 * stand.
 */
#include "http/response_assembly.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "http/host_pages.h"
#include "http/percent_coding.h"
#include "http/visitor_messages.h"
#include "pagehost/visitor_messages.h"

namespace vorel::http {
namespace {

void AppendNumber(std::size_t number, std::string& out) {
  // Twenty digits hold the largest 64-bit size, so the conversion cannot run out of room. to_chars
  // writes no terminator, hence the append by pointer range.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void AppendHeader(std::string_view name, std::string_view value, std::string& out) {
  out.append(name);
  out.append(": ");
  out.append(value);
  out.append("\r\n");
}

}  // namespace

// mktime reads the fields in the process's time zone and yields a UTC moment, which is then
// formatted as GMT. With a zone eight hours ahead, midnight on the 9th becomes 16:00 on the 8th.
std::string LocalTimeToHttpDate(const DateTime& local) {
  std::tm parts{};
  // tm counts years from 1900 and months from 0, so September 2005 is stored as 105 and 8.
  parts.tm_year = local.year - 1900;
  parts.tm_mon = local.month - 1;
  parts.tm_mday = local.day;
  parts.tm_hour = local.hour;
  parts.tm_min = local.minute;
  parts.tm_sec = local.second;
  parts.tm_isdst = -1;  // let the zone's rules decide
  const std::time_t moment = std::mktime(&parts);
  // mktime reports failure as -1; the local fields are then formatted without any shift.
  if (moment == static_cast<std::time_t>(-1)) return local.ToHttpDate();  // beyond the zone data
  return DateTime::FromUnixSeconds(static_cast<std::int64_t>(moment)).ToHttpDate();
}

std::string SetCookieHeaderValue(const ResponseCookie& cookie) {
  std::string out;
  AppendPercentEncoded(cookie.name, out);
  out.push_back('=');
  // Exactly one key with an empty name marks a plain cookie. A cookie with no keys at all takes
  // the other branch and ends up as "name=" with nothing after it.
  if (cookie.keys.size() == 1 && cookie.keys.front().name.empty()) {
    AppendPercentEncoded(cookie.keys.front().value, out);
  } else {
    bool first = true;
    for (const NameValue& key : cookie.keys) {
      if (!first) out.push_back('&');
      first = false;
      // Names and values are encoded separately, so an '&', '=' or ';' inside one cannot be taken
      // for the separators written here.
      AppendPercentEncoded(key.name, out);
      out.push_back('=');
      AppendPercentEncoded(key.value, out);
    }
  }
  if (cookie.expires) {
    out.append("; expires=");
    out.append(LocalTimeToHttpDate(*cookie.expires));
  }
  out.append("; path=/");
  return out;
}

std::string LocationHeaderValue(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    // Where char is signed, a byte such as 0xE7 would be negative and index kHex out of bounds;
    // the cast keeps it at 231, giving "%E7".
    const auto byte = static_cast<unsigned char>(c);
    // '%' itself passes through, so a target that is already encoded is not encoded twice.
    if (byte <= 0x20 || byte >= 0x7F) {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

Reply AssemblePageReply(ResponseState state, const PageScriptOutcome& outcome) {
  Reply reply;
  // Cookies are encoded before the outcome is looked at, since all branches send them; those that
  // build a HostPage move the finished list across.
  reply.set_cookies.reserve(state.cookies.size());
  for (const ResponseCookie& cookie : state.cookies) {
    reply.set_cookies.push_back(SetCookieHeaderValue(cookie));
  }
  switch (outcome.status) {
    case PageScriptOutcome::Status::kOk:
      // A redirect takes nothing but the cookies from the state: the body, entity tag, cache
      // control and page headers are dropped.
      if (state.redirect) {
        reply.status = HttpStatus::kFound;
        reply.location = LocationHeaderValue(*state.redirect);
      } else {
        reply.body = std::move(state.body);
        reply.content_type = state.content_type;
        // The state holds the tag bare, and the quotes that HTTP requires are added here. An empty
        // tag sends no ETag rather than an empty pair of quotes.
        if (!state.entity_tag.empty()) reply.etag = '"' + state.entity_tag + '"';
        reply.cache_control = std::move(state.cache_control);
        reply.headers = std::move(state.headers);
      }
      return reply;
    case PageScriptOutcome::Status::kUnavailable: {
      Reply unavailable = HostPage(HttpStatus::kServiceUnavailable,
                                   outcome.message.empty() ? kPageFailedMessage : outcome.message);
      unavailable.set_cookies = std::move(reply.set_cookies);
      unavailable.retry_after = std::string(kRetryAfterSeconds);
      // The log gets the detail, which the visitor never sees, and falls back to the message when
      // there is none.
      unavailable.log_detail = outcome.detail.empty() ? outcome.message : outcome.detail;
      return unavailable;
    }
    case PageScriptOutcome::Status::kNotFound: {
      Reply missing = HostPage(HttpStatus::kNotFound,
                               outcome.message.empty() ? kNotFoundMessage : outcome.message);
      missing.set_cookies = std::move(reply.set_cookies);
      missing.log_detail = outcome.detail.empty() ? outcome.message : outcome.detail;
      return missing;
    }
    case PageScriptOutcome::Status::kForbidden:
    case PageScriptOutcome::Status::kTooMany: {
      const bool too_many = outcome.status == PageScriptOutcome::Status::kTooMany;
      Reply refused = HostPage(too_many ? HttpStatus::kTooManyRequests : HttpStatus::kForbidden,
                               outcome.message.empty() ? kPageFailedMessage : outcome.message);
      refused.set_cookies = std::move(reply.set_cookies);
      if (too_many)
        refused.retry_after =
            std::to_string(std::max<std::int64_t>(1, outcome.retry_after_seconds));
      refused.log_detail = outcome.detail.empty() ? outcome.message : outcome.detail;
      return refused;
    }
    case PageScriptOutcome::Status::kBadInput:
    case PageScriptOutcome::Status::kFailure:
      break;
  }
  // Only bad input and failure reach this point. What the page had written is kept and the report
  // goes after it; a pending redirect is ignored, so the error is seen.
  reply.status = outcome.status == PageScriptOutcome::Status::kBadInput
                     ? HttpStatus::kBadRequest
                     : HttpStatus::kInternalServerError;
  reply.body = std::move(state.body);
  reply.body.Append(ErrorReport(outcome.message.empty() ? kPageFailedMessage : outcome.message));
  reply.log_detail = outcome.detail.empty() ? outcome.message : outcome.detail;
  return reply;
}

// Appends without clearing `out`, so a caller reusing the buffer must empty it first. The closing
// blank line is included, and the body may follow directly.
void AppendResponseHead(const Reply& reply, bool keep_alive, std::string_view date,
                        std::string& out) {
  out.append("HTTP/1.1 ");
  AppendNumber(static_cast<std::size_t>(reply.status), out);
  out.push_back(' ');
  out.append(ReasonPhrase(reply.status));
  out.append("\r\n");
  if (!date.empty()) AppendHeader("Date", date, out);
  AppendHeader("Server", "vorel", out);
  // No other site may frame a page of the board (a framed entry form would
  // post from the board's own origin), and no browser guesses a type; a
  // reply that sets one of these itself (the console's) sends its own.
  const auto own = [&reply](std::string_view name) {
    return std::any_of(reply.headers.begin(), reply.headers.end(),
                       [name](const auto& header) { return header.first == name; });
  };
  if (!own("X-Frame-Options")) AppendHeader("X-Frame-Options", "SAMEORIGIN", out);
  if (!own("Content-Security-Policy")) {
    AppendHeader("Content-Security-Policy", "frame-ancestors 'self'", out);
  }
  if (!own("X-Content-Type-Options")) AppendHeader("X-Content-Type-Options", "nosniff", out);
  // A 304 has no body, and says nothing of the one it stands for.
  if (reply.status != HttpStatus::kNotModified) {
    AppendHeader("Content-Type", reply.content_type, out);
    out.append("Content-Length: ");
    AppendNumber(reply.SentSize(), out);
    out.append("\r\n");
  }
  if (reply.encoded_body) AppendHeader("Content-Encoding", reply.content_encoding, out);
  // Vary also goes out with a plain body when the reply says its form depends on the encoding, so
  // a shared cache does not hand one client's form to another.
  if (reply.encoded_body || reply.varies_by_encoding) AppendHeader("Vary", "Accept-Encoding", out);
  if (!reply.etag.empty()) AppendHeader("ETag", reply.etag, out);
  if (!reply.last_modified.empty()) AppendHeader("Last-Modified", reply.last_modified, out);
  if (!reply.cache_control.empty()) AppendHeader("Cache-Control", reply.cache_control, out);
  for (const auto& [name, value] : reply.headers) AppendHeader(name, value, out);
  if (!reply.location.empty()) AppendHeader("Location", reply.location, out);
  if (!reply.allow.empty()) AppendHeader("Allow", reply.allow, out);
  if (!reply.retry_after.empty()) AppendHeader("Retry-After", reply.retry_after, out);
  // Each cookie needs its own line: an expiry date contains a comma, so values joined by commas
  // could not be split again.
  for (const std::string& cookie : reply.set_cookies) AppendHeader("Set-Cookie", cookie, out);
  AppendHeader("Connection", keep_alive ? "keep-alive" : "close", out);
  out.append("\r\n");
}

}  // namespace vorel::http
