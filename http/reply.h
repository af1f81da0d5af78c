// What the host answers one request with, before it meets a socket: the
// status, the content type, the headers a page can cause and the body, plus
// the detail of a failure for the log. Plain value type.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/body_chunks.h"

namespace vorel::http {

enum class HttpStatus {
  kOk = 200,
  kFound = 302,
  kNotModified = 304,
  kBadRequest = 400,
  kForbidden = 403,
  kNotFound = 404,
  kMethodNotAllowed = 405,
  kPayloadTooLarge = 413,
  kUnsupportedMediaType = 415,
  kTooManyRequests = 429,
  kInternalServerError = 500,
  kNotImplemented = 501,
  kServiceUnavailable = 503,
};

// "OK", "Found", "Not Found", ...
std::string_view ReasonPhrase(HttpStatus status);

inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";
inline constexpr std::string_view kAtomContentType = "application/atom+xml; charset=utf-8";
inline constexpr std::string_view kPlainTextContentType = "text/plain; charset=utf-8";
inline constexpr std::string_view kOpenSearchContentType =
    "application/opensearchdescription+xml; charset=utf-8";
// The types a page may give its body; the first is every page's own.
inline constexpr std::string_view kPageContentTypes[] = {
    kHtmlContentType, kAtomContentType, kPlainTextContentType, kOpenSearchContentType};

struct Reply {
  HttpStatus status = HttpStatus::kOk;
  // Always a literal with static storage (see content_types.h).
  std::string_view content_type = kHtmlContentType;
  std::string location;                  // sent as Location when not empty
  std::string_view allow;                // sent as Allow when not empty (a literal)
  std::string retry_after;               // sent as Retry-After when not empty (seconds)
  std::vector<std::string> set_cookies;  // one Set-Cookie each
  // Validators and keeping: each sent when not empty. `etag` with its
  // quotes; `last_modified` an HTTP date.
  std::string etag;
  std::string last_modified;
  std::optional<std::int64_t> modified_seconds;  // the same moment, since 1970 UTC
  std::string cache_control;
  // Sent with Vary: Accept-Encoding, as the body would go in gzip form to a
  // client that takes it.
  bool varies_by_encoding = false;
  // Further headers a page added, in order (names and values checked).
  std::vector<std::pair<std::string, std::string>> headers;
  BodyChunks body;
  // When set, sent in place of `body` with Content-Encoding (a literal).
  std::shared_ptr<const std::string> encoded_body;
  std::string_view content_encoding;
  std::string log_detail;  // for the operator's log when not empty; never sent

  // The number of body bytes sent (Content-Length).
  std::size_t SentSize() const { return encoded_body ? encoded_body->size() : body.size(); }
  // The sent body in one text (a copy; for tests and small bodies).
  std::string SentBody() const { return encoded_body ? *encoded_body : body.Text(); }
};

}  // namespace vorel::http
