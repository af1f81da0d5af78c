/*
 * Counts notices of database writes on background threads and lets readers poll the totals without
 * waiting on the database. WritesHeardOf finds the Listening of a connection string, through a
 * per-thread cache first and then the locked map, which starts a detached Listen thread for a
 * PostgreSQL source. That thread and the readers share just the two atomics.
 */
#include "db/write_notices.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "db/connection_string.h"
#include "db/database_error.h"
#include "db/postgres_driver.h"

namespace vorel::db {
namespace {

constexpr std::chrono::milliseconds kWaitStep{1000};
constexpr std::chrono::milliseconds kRetryAfter{500};

// One database's listening; never freed, as its thread runs to the end.
struct Listening {
  std::atomic<std::uint64_t> count{0};
  std::atomic<bool> listening{false};
};

void Listen(const std::string& data_source, Listening& state) {
  for (;;) {
    try {
      const std::unique_ptr<PostgresListener> listener = PostgresListener::Open(data_source);
      // Writes may have come while nobody listened.
      state.count.fetch_add(1);
      state.listening.store(true);
      for (;;) {
        // A wait that hears nothing adds nothing; the loop ends only by an exception, and a
        // DatabaseError leads to a new connection after kRetryAfter.
        if (const int heard = listener->Wait(kWaitStep); heard > 0) state.count.fetch_add(heard);
      }
    } catch (const DatabaseError&) {
      state.listening.store(false);
      state.count.fetch_add(1);
    }
    std::this_thread::sleep_for(kRetryAfter);
  }
}

Listening* ListeningFor(std::string_view connect_string) {
  static std::mutex guard;
  // Allocated and not freed, so threads still running at process exit never meet a destroyed map.
  static auto* by_source = new std::map<std::string, Listening*, std::less<>>();
  std::lock_guard lock(guard);
  // The key is the whole connection string, so two spellings of one database get separate threads
  // and counts.
  if (auto it = by_source->find(connect_string); it != by_source->end()) return it->second;
  const ConnectionTarget target = ParseConnectString(connect_string);
  Listening* state = nullptr;
  if (target.provider == Provider::kPostgres) {
    state = new Listening();
    std::thread(Listen, target.data_source, std::ref(*state)).detach();
  }
  // An embedded database is stored as null, so it is parsed once. If parsing throws, nothing is
  // stored and the next call throws again.
  by_source->emplace(std::string(connect_string), state);
  return state;
}

}  // namespace

WritesHeard WritesHeardOf(std::string_view connect_string) {
  thread_local std::string last_string;
  thread_local Listening* last = nullptr;
  // Tells a remembered null from nothing asked yet. The cached pointer stays valid because entries
  // are not removed.
  thread_local bool known = false;
  if (!known || last_string != connect_string) {
    last = ListeningFor(connect_string);
    last_string = connect_string;
    known = true;
  }
  if (last == nullptr) return {};
  return {last->count.load(), last->listening.load()};
}

}  // namespace vorel::db
