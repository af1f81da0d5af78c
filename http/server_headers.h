// What the server reads off a parsed request header and puts in a reply's
// head: Beast's texts and method as the handler's, the framing fields, the
// Date header's text. Private to the server's files (server*.cpp), the only
// ones that see Beast. Pure but for the per-thread date; any thread.
#pragma once

#include <boost/beast/core/string.hpp>
#include <boost/beast/http.hpp>
#include <string>
#include <string_view>

#include "http/request_framing.h"
#include "http/request_handler.h"

namespace vorel::http {
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

// Beast's text as the standard library's.
std::string_view ToStd(beast::string_view text);

// The method as the handler knows it.
HttpMethod MethodOf(bhttp::verb verb);

using RequestParser = bhttp::request_parser<bhttp::string_body>;

// The fields that frame a parsed request header; `joined` holds the
// Transfer-Encoding values when there are several.
FramingFields FramingOf(const RequestParser& parser, std::string& joined);

// The Date header's text, made once a second per worker.
std::string_view CurrentHttpDate();

}  // namespace vorel::http
