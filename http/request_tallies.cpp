/*
 * Turns each answered request into two updates: a counter split by page kind, method and status
 * class, and a histogram of durations split by page kind. The index helpers reduce free-form input
 * to fixed label positions, so a client cannot create new series by inventing methods. The gauges
 * and the refusal counter are only defined here, for other code to update through the header's
 * extern declarations.
 */
#include "http/request_tallies.h"

#include <array>

namespace vorel::http {
namespace {

// The catch-all must stay last: MethodIndex compares only the entries before it, case included,
// and returns its position for the rest.
constexpr std::array<std::string_view, 4> kMethods{"GET", "HEAD", "POST", "other"};
constexpr std::array<std::string_view, 5> kStatusClasses{"1xx", "2xx", "3xx", "4xx", "5xx"};

const tallies::CounterFamily kRequests(
    "vorel_http_requests_total", "Requests answered, by page kind, method and status class",
    {{"kind", kPageKindNames}, {"method", kMethods}, {"status", kStatusClasses}});
const tallies::HistogramFamily kRequestSeconds(
    "vorel_http_request_duration_seconds",
    "Time from a request's header read to its answer sent, by page kind", tallies::kSecondsBounds,
    {{"kind", kPageKindNames}});

std::size_t MethodIndex(std::string_view method) {
  for (std::size_t i = 0; i + 1 < kMethods.size(); ++i) {
    if (method == kMethods[i]) return i;
  }
  return kMethods.size() - 1;
}

std::size_t StatusClassIndex(int status) {
  if (status < 100 || status > 599) return 4;  // none was sent: the server's failure
  // 404 / 100 - 1 gives 3, the position of "4xx".
  return static_cast<std::size_t>(status / 100 - 1);
}

}  // namespace

const tallies::GaugeFamily kConnectionsOpen("vorel_http_connections_open",
                                            "Connections open to the board's port");
const tallies::GaugeFamily kRequestsUnderWay("vorel_http_requests_in_progress",
                                             "Requests read and not yet answered in full");
const tallies::GaugeFamily kWritesWaiting("vorel_write_pool_waiting",
                                          "Posts waiting for a thread of the write pool");
const tallies::CounterFamily kWritesRefused(
    "vorel_write_pool_refused_total",
    "Posts answered 503 because the write pool had as many waiting as it takes");

void CountRequest(PageKind kind, std::string_view method, int status, double seconds) {
  // The enumerators of PageKind must keep the order of kPageKindNames, or counts land under the
  // wrong kind.
  const auto kind_index = static_cast<std::size_t>(kind);
  kRequests.Add({kind_index, MethodIndex(method), StatusClassIndex(status)});
  kRequestSeconds.Observe({kind_index}, seconds);
}

}  // namespace vorel::http
