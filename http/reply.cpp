/*
 * Maps each status the host answers with to its reason phrase; the views point to literals, so
 * they stay valid for the whole run.
 */
#include "http/reply.h"

namespace vorel::http {

std::string_view ReasonPhrase(HttpStatus status) {
  // There is no default label, so a compiler can warn when a new enumerator has no case.
  switch (status) {
    case HttpStatus::kOk:
      return "OK";
    case HttpStatus::kFound:
      return "Found";
    case HttpStatus::kNotModified:
      return "Not Modified";
    case HttpStatus::kBadRequest:
      return "Bad Request";
    case HttpStatus::kForbidden:
      return "Forbidden";
    case HttpStatus::kNotFound:
      return "Not Found";
    case HttpStatus::kMethodNotAllowed:
      return "Method Not Allowed";
    case HttpStatus::kPayloadTooLarge:
      return "Payload Too Large";
    case HttpStatus::kUnsupportedMediaType:
      return "Unsupported Media Type";
    case HttpStatus::kTooManyRequests:
      return "Too Many Requests";
    case HttpStatus::kInternalServerError:
      return "Internal Server Error";
    case HttpStatus::kNotImplemented:
      return "Not Implemented";
    case HttpStatus::kServiceUnavailable:
      return "Service Unavailable";
  }
  // Reached only by a number cast to HttpStatus that matches no enumerator, such as 418.
  return "Unknown";
}

}  // namespace vorel::http
