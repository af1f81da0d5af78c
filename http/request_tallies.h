// The server's own counts of its requests and connections, kept per thread
// (base/tallies.h): requests by page kind, method and status class, their
// time by page kind, what is open and under way, posts refused for a full
// write queue. Any thread.
#pragma once

#include <string_view>

#include "base/tallies.h"
#include "http/page_kinds.h"

namespace vorel::http {

// One request answered: its method as sent, its status and how long it took.
void CountRequest(PageKind kind, std::string_view method, int status, double seconds);

// Connections open, and requests under way (read, being answered or sent).
extern const tallies::GaugeFamily kConnectionsOpen;
extern const tallies::GaugeFamily kRequestsUnderWay;
// Posts waiting for a thread of the write pool.
extern const tallies::GaugeFamily kWritesWaiting;
// Posts refused because as many as the write pool takes were waiting.
extern const tallies::CounterFamily kWritesRefused;

}  // namespace vorel::http
