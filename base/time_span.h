// A span of time as an operator writes it, on a command line or in the
// moderators' console: a whole number followed by s, m, h or d ("90s",
// "30m", "12h", "7d"). Pure function; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorel {

// The span in seconds, or nullopt for any other text (also no unit).
std::optional<std::int64_t> ParseTimeSpan(std::string_view text);

}  // namespace vorel
