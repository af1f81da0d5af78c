/*
 * Answers a health probe by waiting a bounded time for a database read made on a detached thread.
 * WriteHealthPage gets a shared future from StartOrJoin, which either hands out the read still
 * running or starts ReadTable anew. The outcome travels as a string, empty for success, and both a
 * timeout and a non-empty string end in PageUnavailable.
 */
#include "component/health_check.h"

#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "component/module_state.h"
#include "component/page_validators.h"
#include "component/visitor_messages.h"
#include "db/connection.h"
#include "db/database_error.h"
#include "pagehost/page_errors.h"
#include "store/message_table.h"
#include "store/newest_entries.h"

namespace vorel::component {
namespace {

// Empty when the table answered; otherwise what went wrong, for the log.
using Probe = std::shared_future<std::string>;

// Turns every exception into text, because it runs on a detached thread: one escaping there would
// end the process, and the waiting checks would get no answer.
std::string ReadTable(const std::string& connect_string) {
  try {
    db::Connection connection;
    connection.Open(connect_string);
    store::EnsureMessageTable(connection);
    store::NewestEntryId(connection);
    connection.Close();
    return {};
  } catch (const db::DatabaseError& e) {
    return std::string(e.what()) + " " + e.detail();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// The read under way (or last made); guarded by mu.
std::mutex mu;
Probe in_flight;

Probe StartOrJoin(std::string_view connect_string) {
  std::lock_guard<std::mutex> lock(mu);
  // A wait of zero seconds only polls. A finished read is not reused, so a check that comes after
  // it asks the database again.
  if (in_flight.valid() &&
      in_flight.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return in_flight;
  }
  std::promise<std::string> promise;
  in_flight = promise.get_future().share();
  // The module stays loaded while the read runs.
  module_state::Lock();
  std::thread([promise = std::move(promise), connect = std::string(connect_string)]() mutable {
    promise.set_value(ReadTable(connect));
    module_state::Unlock();
  }).detach();
  return in_flight;
}

}  // namespace

void WriteHealthPage(IResponse& response, std::string_view connect_string,
                     std::chrono::milliseconds bound) {
  const Probe probe = StartOrJoin(connect_string);
  // The bound counts from this check's arrival, not the read's start: joining a read 1900 ms old
  // still allows the full 2000 ms. A timeout leaves the read running for later checks to join.
  if (probe.wait_for(bound) != std::future_status::ready) {
    throw PageUnavailable(std::string(kDatabaseNotAnsweringMessage),
                          "health check: no answer from the database within " +
                              std::to_string(bound.count()) + " ms");
  }
  // A shared future's get() leaves the result in place, so it can be called again below and by
  // other checks.
  if (!probe.get().empty()) {
    throw PageUnavailable(std::string(kDatabaseNotAnsweringMessage),
                          "health check: " + probe.get());
  }
  Describe(response, {.content_type = "text/plain; charset=utf-8",
                      .entity_tag = "",
                      .cache_control = "no-store",
                      .links_feed = false});
  response.Write("ok");
}

}  // namespace vorel::component
