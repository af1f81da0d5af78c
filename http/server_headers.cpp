/*
 * Translates Beast's parsed request header into the handler's own types and supplies the text of
 * the Date header. ToStd hands out views, not copies, so a result lasts only as long as the text
 * behind it.
 */
#include "http/server_headers.h"

#include <ctime>

#include "base/value.h"

namespace vorel::http {
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

std::string_view ToStd(beast::string_view text) { return {text.data(), text.size()}; }

HttpMethod MethodOf(bhttp::verb verb) {
  switch (verb) {
    case bhttp::verb::get:
      return HttpMethod::kGet;
    case bhttp::verb::head:
      return HttpMethod::kHead;
    case bhttp::verb::post:
      return HttpMethod::kPost;
    default:
      return HttpMethod::kOther;
  }
}

using RequestParser = bhttp::request_parser<bhttp::string_body>;

FramingFields FramingOf(const RequestParser& parser, std::string& joined) {
  const auto& request = parser.get();
  FramingFields fields;
  fields.version = static_cast<int>(request.version());
  fields.read_as_chunked = parser.chunked();
  for (const auto& field : request) {
    switch (field.name()) {
      case bhttp::field::host:
        ++fields.host_fields;
        break;
      case bhttp::field::content_length:
        ++fields.content_length_fields;
        break;
      case bhttp::field::transfer_encoding:
        if (++fields.transfer_encoding_fields == 1) {
          fields.transfer_encoding = ToStd(field.value());
        } else {
          // The first value is copied only once a second field turns up; "gzip" and "chunked" then
          // give "gzip,chunked". The result is assigned anew after each append so that it covers
          // the longer text.
          if (fields.transfer_encoding_fields == 2) joined.assign(fields.transfer_encoding);
          joined.push_back(',');
          joined.append(ToStd(field.value()));
          fields.transfer_encoding = joined;
        }
        break;
      default:
        break;
    }
  }
  return fields;
}

std::string_view CurrentHttpDate() {
  thread_local std::time_t made_for = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  // Both variables are per thread, so no lock is needed; the returned view holds until this thread
  // calls again in another second. Comparing with != also renews the text when the clock is set
  // back.
  if (now != made_for || text.empty()) {
    made_for = now;
    text = DateTime::FromUnixSeconds(static_cast<std::int64_t>(now)).ToHttpDate();
  }
  return text;
}

}  // namespace vorel::http
