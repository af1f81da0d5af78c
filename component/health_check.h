// The health check "/healthz" for load balancers, as the class's `healthz`
// method writes it: "ok" when a cheap read of the board's table (its newest
// ID) through the database layer answers within kHealthBound, otherwise
// PageUnavailable (the host's 503). The read runs on a thread of its own,
// so a database that hangs can't hold the page; while one read is still
// under way later checks wait for it instead of starting another.
// Thread-safe.
#pragma once

#include <chrono>
#include <string_view>

#include "pagehost/page_objects.h"

namespace vorel::component {

inline constexpr std::chrono::milliseconds kHealthBound{2000};

// Throws PageUnavailable when the table can't be read in time; HostError.
void WriteHealthPage(IResponse& response, std::string_view connect_string,
                     std::chrono::milliseconds bound = kHealthBound);

}  // namespace vorel::component
