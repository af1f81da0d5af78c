/*
 * Decides from header counts and the Transfer-Encoding list whether a request's end and host can
 * be told, and turns an absolute-form target into a path. CheckFraming runs its checks in a fixed
 * order and returns the first refusal; it hands the list to CheckCodings once the version and
 * Content-Length checks have passed. Nothing is stored between calls.
 */
#include "http/request_framing.h"

#include "base/ascii_case.h"
#include "http/header_lists.h"
#include "http/visitor_messages.h"

namespace vorel::http {
namespace {

constexpr FramingRefusal Untellable(std::string_view detail) {
  return {HttpStatus::kBadRequest, kUntellableLengthMessage, detail};
}

// A Transfer-Encoding list, its codings in order.
std::optional<FramingRefusal> CheckCodings(std::string_view list) {
  int codings = 0;
  bool chunked_seen = false;
  bool other_seen = false;
  while (const std::optional<std::string_view> coding = NextListItem(list)) {
    ++codings;
    // Only a last chunked tells where the body ends.
    if (chunked_seen) return Untellable("Transfer-Encoding has a coding after chunked");
    if (EqualsIgnoringCase(*coding, "chunked")) {
      chunked_seen = true;
    } else {
      other_seen = true;
    }
  }
  if (codings == 0) return Untellable("Transfer-Encoding names no coding");
  if (!chunked_seen) return Untellable("Transfer-Encoding does not end in chunked");
  // Reached with chunked last, so the end can be told: "gzip, chunked" gets 501 here, while "gzip"
  // alone has already left with 400.
  if (other_seen) {
    return FramingRefusal{HttpStatus::kNotImplemented, kUnknownCodingMessage,
                          "Transfer-Encoding has a coding other than chunked"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FramingRefusal> CheckFraming(const FramingFields& fields) {
  if (fields.transfer_encoding_fields > 0) {
    if (fields.version < 11) return Untellable("Transfer-Encoding in an HTTP/1.0 request");
    if (fields.content_length_fields > 0) {
      return Untellable("Transfer-Encoding together with Content-Length");
    }
    if (std::optional<FramingRefusal> refusal = CheckCodings(fields.transfer_encoding)) {
      return refusal;
    }
    // Holds the parser to the same reading: a list that passed must also be read as chunked, or
    // the two would disagree on the end.
    if (!fields.read_as_chunked) return Untellable("Transfer-Encoding not read as chunked");
  } else if (fields.read_as_chunked) {
    return Untellable("read as chunked without Transfer-Encoding");
  }
  if (fields.host_fields > 1) {
    return FramingRefusal{HttpStatus::kBadRequest, kHostMessage, "more than one Host header"};
  }
  if (fields.host_fields == 0 && fields.version >= 11) {
    return FramingRefusal{HttpStatus::kBadRequest, kHostMessage, "no Host header"};
  }
  return std::nullopt;
}

std::optional<std::string> PathOfAbsoluteTarget(std::string_view target) {
  std::size_t scheme_end;
  if (StartsWithIgnoringCase(target, "http://")) {
    scheme_end = 7;
  } else if (StartsWithIgnoringCase(target, "https://")) {
    scheme_end = 8;
  } else {
    return std::nullopt;
  }
  const std::size_t path = target.find_first_of("/?#", scheme_end);
  if (path == std::string_view::npos) return std::string("/");
  if (target[path] == '/') return std::string(target.substr(path));
  return "/" + std::string(target.substr(path));
}

}  // namespace vorel::http
