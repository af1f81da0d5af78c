// The feed's dates: an entry's ADDDATE, which the table holds as the
// server's local time ("YYYY-MM-DD HH:MM:SS", or another form the board
// reads: base/table_date.h), as an RFC 3339 date-time with the offset the
// server's time zone had then ("2026-03-01T14:05:09+08:00").
// Reads the process's time zone (TZ); any thread.
#pragma once

#include <optional>
#include <string>

#include "base/value.h"

namespace vorel::pages {

// The date as RFC 3339, or nullopt when the value is no date and time the
// board reads.
std::optional<std::string> FeedTime(const Value& adddate);

// What a feed without a date of its own says (no entries, or none with a
// date the board reads): the start of 1970, UTC.
inline constexpr std::string_view kFeedTimeOfNoEntry = "1970-01-01T00:00:00Z";

}  // namespace vorel::pages
