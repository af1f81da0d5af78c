#include "http/conditional_request.h"

#include "http/header_lists.h"
#include "http/http_date.h"

namespace vorel::http {
namespace {

// The opaque part of an entity tag: the quoted text with its quotes, W/ left off.
std::string_view OpaqueTag(std::string_view tag) {
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  return tag;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool NamesEntityTag(std::string_view if_none_match, std::string_view etag) {
  std::string_view list = TrimBlanks(if_none_match);
  if (list == "*") return true;
  const std::string_view wanted = OpaqueTag(etag);
  bool named = false;
  // entity-tag = [ "W/" ] DQUOTE *etagc DQUOTE, items joined by commas and
  // blanks; a comma may stand inside the quotes.
  while (!list.empty()) {
    if (list.front() == ',' || IsBlank(list.front())) {
      list.remove_prefix(1);
      continue;
    }
    std::size_t start = list.starts_with("W/") ? 2 : 0;
    if (start >= list.size() || list[start] != '"') return false;
    const std::size_t close = list.find('"', start + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view tag = list.substr(start, close + 1 - start);
    if (!wanted.empty() && tag == wanted) named = true;
    list.remove_prefix(close + 1);
    while (!list.empty() && IsBlank(list.front())) list.remove_prefix(1);
    if (!list.empty() && list.front() != ',') return false;
  }
  return named;
}

bool IsNotModified(const Preconditions& request, std::string_view etag,
                   std::optional<std::int64_t> last_modified) {
  if (!TrimBlanks(request.if_none_match).empty()) {
    return NamesEntityTag(request.if_none_match, etag);
  }
  if (request.if_modified_since.empty() || !last_modified) return false;
  const std::optional<std::int64_t> since = ParseHttpDate(TrimBlanks(request.if_modified_since));
  return since && *last_modified <= *since;
}

}  // namespace vorel::http
