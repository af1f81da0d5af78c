/*
 * Splits comma-separated header values into trimmed items, returned as views into the caller's
 * text, so that text must outlive them.
 */
#include "http/header_lists.h"

namespace vorel::http {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> NextListItem(std::string_view& list) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = TrimBlanks(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    // Blank items are skipped: " , gzip" yields "gzip" on the first call.
    if (!item.empty()) return item;
  }
  return std::nullopt;
}

}  // namespace vorel::http
