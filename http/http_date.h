// Reading the dates of HTTP headers (If-Modified-Since): the preferred form
// "Sun, 06 Nov 1994 08:49:37 GMT" and the two obsolete ones a recipient must
// still take, "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::http {

// Seconds since 1970-01-01 00:00:00 UTC, or nullopt when the text is none
// of the three forms (or has anything after the date).
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

}  // namespace vorel::http
