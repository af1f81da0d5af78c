#include "component/board_page_version.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

#include "base/one_line.h"
#include "base/request_arrival.h"
#include "base/whole_number.h"
#include "db/database_error.h"
#include "db/write_notices.h"
#include "store/message_table.h"

namespace vorel::component {
namespace {

using Clock = std::chrono::steady_clock;

// When the database has failed to answer, views serve stale at once and
// only one view in so long asks it again.
constexpr Clock::duration kRetryEvery = std::chrono::seconds(1);
constexpr Clock::duration kStaleLogEvery = std::chrono::minutes(1);

// The versions a view read recently, newest last, each with the last time
// a read found it current: while the database can't be reached, the page
// kept for the newest of them that is current few enough seconds ago.
constexpr std::size_t kRecentVersions = 16;
struct SeenVersion {
  store::TableVersion version;
  Clock::time_point last_current;
};

// What this process last read of one database's version.
struct LastRead {
  std::optional<store::TableVersion> version;
  Clock::time_point read_at;
  std::uint64_t writes_heard = 0;  // the count before the read began
  bool outage = false;             // the last try failed: the database can't be reached
  Clock::time_point last_try;
  std::vector<SeenVersion> recent;

  void Note(const store::TableVersion& seen, Clock::time_point at) {
    if (!recent.empty() && recent.back().version == seen) {
      recent.back().last_current = at;
      return;
    }
    if (recent.size() == kRecentVersions) recent.erase(recent.begin());
    recent.push_back({seen, at});
  }
};

// Per database; guarded by mu. Kept by the module, and let go with it: a
// module loaded again asks the database afresh.
std::mutex mu;
std::map<std::string, LastRead, std::less<>>& LastReads() {
  static std::map<std::string, LastRead, std::less<>> reads;
  return reads;
}

std::optional<LastRead> LastReadOf(const std::string& location) {
  std::lock_guard lock(mu);
  const auto it = LastReads().find(location);
  if (it == LastReads().end()) return std::nullopt;
  return it->second;
}

struct Saw {
  std::int64_t stamp = 0;
  std::int64_t version = 0;
};

std::optional<Saw> PosterSaw(IRequest& request) {
  const std::string text = request.Cookies(kSawCookie, kSawKey).ToText();
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::optional<std::int64_t> stamp = ParseWholeNumber(text.substr(0, dot), Sign::kMinus);
  const std::optional<std::int64_t> version = ParseWholeNumber(text.substr(dot + 1));
  if (!stamp || !version) return std::nullopt;
  return Saw{*stamp, *version};
}

// The last read serves this view without asking the database again.
bool StillFresh(const LastRead& last, std::int64_t fresh_ms, const db::WritesHeard& heard,
                const std::optional<Saw>& saw, Clock::time_point now) {
  if (fresh_ms <= 0 || !last.version || last.outage) return false;
  if (now - last.read_at >= std::chrono::milliseconds(fresh_ms)) return false;
  if (heard.count != last.writes_heard) return false;
  if (saw && (saw->stamp != last.version->stamp || saw->version > last.version->version)) {
    return false;
  }
  return true;
}

// The database went away: it can't be reached, or the connection was lost
// as a view's read transaction ended (which the driver tells as a commit
// not confirmed; a view stored nothing).
bool IsUnreachable(const db::DatabaseError& e) {
  return e.kind() == db::DatabaseError::Kind::kUnavailable ||
         e.kind() == db::DatabaseError::Kind::kUnconfirmed;
}

// The newest version read that was current at most `stale_seconds` ago
// and has a page kept; else `failure` is thrown.
ViewVersion Stale(const LastRead& last, std::int64_t stale_seconds, Clock::time_point now,
                  std::exception_ptr failure, const KeptFor& kept) {
  for (auto it = last.recent.rbegin(); it != last.recent.rend(); ++it) {
    const std::int64_t age =
        std::chrono::duration_cast<std::chrono::seconds>(now - it->last_current).count();
    if (age > stale_seconds) break;
    if (kept(it->version)) return ViewVersion{it->version, age, failure};
  }
  std::rethrow_exception(failure);
}

}  // namespace

ViewVersion VersionForView(db::Connection& connection, std::string_view connect_string,
                           const PageFreshness& freshness, IRequest& request, const KeptFor& kept) {
  const std::string location = db::Connection::LocationOf(connect_string);
  const Clock::time_point now = Clock::now();
  const std::optional<LastRead> last = LastReadOf(location);
  db::WritesHeard heard;
  if (freshness.fresh_ms > 0) {
    heard = db::WritesHeardOf(connect_string);
    if (last && StillFresh(*last, freshness.fresh_ms, heard, PosterSaw(request), now)) {
      return ViewVersion{last->version, std::nullopt, nullptr};
    }
  }
  // In an outage one view a second asks the database; the others are
  // served what was kept at once, rather than each wait for it to fail.
  if (freshness.stale_seconds > 0 && last && last->outage) {
    bool try_now = false;
    {
      std::lock_guard lock(mu);
      LastRead& entry = LastReads()[location];
      if (now - entry.last_try >= kRetryEvery) {
        entry.last_try = now;
        try_now = true;
      }
    }
    if (!try_now) {
      return Stale(*last, freshness.stale_seconds, now,
                   std::make_exception_ptr(db::DatabaseError(
                       "The database could not be opened.",
                       "the database did not answer the last try; asked again within a second",
                       db::DatabaseError::Kind::kUnavailable)),
                   kept);
    }
  }
  std::optional<store::TableVersion> version;
  try {
    if (!connection.IsOpen()) connection.Open(connect_string);
    store::EnsureMessageTable(connection);
    version = store::ReadTableVersionForRequest(connection, ReadReuseNow());
  } catch (const db::DatabaseError&) {
    connection.Close();
    return StaleAfter(std::current_exception(), connect_string, freshness, kept);
  }
  {
    std::lock_guard lock(mu);
    LastRead& entry = LastReads()[location];
    entry.version = version;
    entry.read_at = now;
    entry.writes_heard = heard.count;
    entry.outage = false;
    if (version) entry.Note(*version, now);
  }
  return ViewVersion{version, std::nullopt, nullptr};
}

ViewVersion StaleAfter(std::exception_ptr failure, std::string_view connect_string,
                       const PageFreshness& freshness, const KeptFor& kept) {
  try {
    std::rethrow_exception(failure);
  } catch (const db::DatabaseError& e) {
    if (freshness.stale_seconds == 0 || !IsUnreachable(e)) throw;
  }
  LastRead copy;
  {
    std::lock_guard lock(mu);
    LastRead& entry = LastReads()[db::Connection::LocationOf(connect_string)];
    entry.outage = true;
    entry.last_try = Clock::now();
    copy = entry;
  }
  return Stale(copy, freshness.stale_seconds, Clock::now(), std::move(failure), kept);
}

void NoteServedStale(const ViewVersion& served) {
  static std::atomic<Clock::rep> last_said{0};
  const Clock::rep now = Clock::now().time_since_epoch().count();
  Clock::rep said = last_said.load();
  if (said != 0 && now - said < kStaleLogEvery.count()) return;
  if (!last_said.compare_exchange_strong(said, now)) return;
  std::string why = "unknown failure";
  try {
    std::rethrow_exception(served.failure);
  } catch (const db::DatabaseError& e) {
    why = std::string(e.what()) + " " + e.detail();
  } catch (...) {
  }
  std::cerr << "vorel: the database cannot be reached; serving kept board pages up to "
            << *served.stale_seconds << " s old (" << OnOneLine(why, OneLine::kMessage) << ")"
            << std::endl;
}

void NotePosterSaw(IResponse& response, std::string_view connect_string,
                   const PageFreshness& freshness) {
  if (freshness.fresh_ms <= 0) return;
  try {
    db::Connection connection;
    connection.Open(connect_string);
    const std::optional<store::TableVersion> version = store::ReadTableVersion(connection);
    connection.Close();
    if (!version) return;
    response.SetCookie(kSawCookie, kSawKey,
                       std::to_string(version->stamp) + "." + std::to_string(version->version));
  } catch (const db::DatabaseError&) {
  }
}

}  // namespace vorel::component
