// Whether a GET or HEAD may be answered with 304 Not Modified: the client's
// If-None-Match against the representation's entity tag (weak comparison;
// "*" names any), else its If-Modified-Since against the last change, as
// HTTP's precondition order has it. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel::http {

// The request's validators, as sent; empty when missing.
struct Preconditions {
  std::string_view if_none_match;
  std::string_view if_modified_since;
};

// Whether an If-None-Match value ("*", or a list of entity tags, each
// quoted and perhaps W/-prefixed) names `etag` (quoted, perhaps W/; may be
// empty, when only "*" names it). A value that is not such a list names nothing.
bool NamesEntityTag(std::string_view if_none_match, std::string_view etag);

// Whether the client's copy is the present one. If-None-Match, when sent,
// decides alone; If-Modified-Since counts only without it, for a
// representation with a last change (seconds since 1970 UTC), and only when
// it is a valid date.
bool IsNotModified(const Preconditions& request, std::string_view etag,
                   std::optional<std::int64_t> last_modified);

}  // namespace vorel::http
