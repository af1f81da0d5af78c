// Which state of the table a board page is served for. Exact (the default):
// the version row as committed before the request arrived. With a freshness
// of MS ms, a version this process read within the last MS ms serves as
// well, unless a write was heard of since (db/write_notices.h) or the
// visitor's own save is newer (the cookie kSawCookie, set by the save).
// While the database cannot be reached, the newest version read recently
// whose page is kept serves for `stale_seconds` after a read last found it
// current, with that age. Thread-safe.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "pagehost/page_objects.h"
#include "store/table_version.h"

namespace vorel::component {

// The cookie that holds the version a poster's save committed: "STAMP.VERSION".
inline constexpr std::string_view kSawCookie = "vorelsaw";
inline constexpr std::string_view kSawKey = "v";

struct PageFreshness {
  std::int64_t fresh_ms = 0;       // 0: read the version at every view
  std::int64_t stale_seconds = 0;  // 0: nothing served while the database is away
};

// Whether a page is kept for a version (the page the view is for).
using KeptFor = std::function<bool(const store::TableVersion&)>;

struct ViewVersion {
  std::optional<store::TableVersion> version;
  // Set when the database could not be reached: `version` was current so
  // many seconds ago and has its page kept; `failure` says why.
  std::optional<std::int64_t> stale_seconds;
  std::exception_ptr failure;
};

// The version a view of the database at `connect_string` is served for.
// Opens `connection` when it reads (it may not need to); the request gives
// the poster's cookie. Throws DatabaseError when the database could not be
// read and no version whose page is `kept` may be served stale.
ViewVersion VersionForView(db::Connection& connection, std::string_view connect_string,
                           const PageFreshness& freshness, IRequest& request, const KeptFor& kept);

// When a view's reads failed with `failure` after its version was chosen
// (the page was not kept and could not be worked out): as VersionForView
// when the database can't be reached, or else `failure` rethrown.
ViewVersion StaleAfter(std::exception_ptr failure, std::string_view connect_string,
                       const PageFreshness& freshness, const KeptFor& kept);

// After a page was served stale: a line on standard error at most once a
// minute, so the log shows the outage without a line per view.
void NoteServedStale(const ViewVersion& served);

// After a save stored an entry, with a freshness: sets the cookie to the
// version committed since, so the poster's next view, on any node, shows it.
// A database that can't say leaves the cookie unset. Never throws DatabaseError.
void NotePosterSaw(IResponse& response, std::string_view connect_string,
                   const PageFreshness& freshness);

}  // namespace vorel::component
