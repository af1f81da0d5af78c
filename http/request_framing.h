// Whether a request's header lets its end be told and names its host,
// decided from the header's fields alone before any of the body is read, so
// that a body is never read to a guessed end (and its rest taken for a
// second request). Also the target of an absolute-form request line as a
// path. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/reply.h"

namespace vorel::http {

// The header fields that frame a request, as sent.
struct FramingFields {
  int version = 11;  // 10: HTTP/1.0, 11: HTTP/1.1
  int host_fields = 0;
  int content_length_fields = 0;
  int transfer_encoding_fields = 0;
  // The Transfer-Encoding fields' values, joined with "," when there are several.
  std::string_view transfer_encoding;
  // Whether the parser reads the body as chunked: a request is read on only
  // when this agrees with what the fields say.
  bool read_as_chunked = false;
};

// Why a request is refused: what it is answered with and what is logged.
struct FramingRefusal {
  HttpStatus status = HttpStatus::kBadRequest;
  std::string_view message;  // for the visitor (host_pages.h)
  std::string_view detail;   // for the operator's log
};

// Nothing when the request may be read on: its body ends by Content-Length,
// by the chunked coding alone, or it has none; and it names one host (an
// HTTP/1.0 request may name none). Any refusal closes the connection.
std::optional<FramingRefusal> CheckFraming(const FramingFields& fields);

// "http://host:port/sort.asp?x=1" (any case of http or https) as
// "/sort.asp?x=1", an empty path as "/"; nothing for a target of another
// form.
std::optional<std::string> PathOfAbsoluteTarget(std::string_view target);

}  // namespace vorel::http
