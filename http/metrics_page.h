// The server's figures for Prometheus: `/metrics` in the text exposition
// format (0.0.4), made at each scrape from the process's tallies
// (base/tallies.h), the kept memory, the connection pool and the process
// itself, for a side listener of its own. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "http/reply.h"
#include "http/request_handler.h"

namespace vorel::http {

inline constexpr std::string_view kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// Every figure, as the exposition format writes them.
std::string MetricsText();

// GET or HEAD /metrics: the figures; any other path 404, another method 405.
Reply AnswerMetricsRequest(const IncomingRequest& request);

}  // namespace vorel::http
