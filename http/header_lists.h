// The items of a header value that is a comma-separated list ("gzip,
// chunked", "GET, HEAD, POST"): split at commas, blanks (space and tab)
// trimmed, empty items skipped. Pure functions; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace vorel::http {

// The text without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Takes the next item off the front of `list`, trimmed; nothing once the
// list holds no more items.
std::optional<std::string_view> NextListItem(std::string_view& list);

}  // namespace vorel::http
