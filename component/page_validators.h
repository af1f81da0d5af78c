// What the component's pages tell their host beside the body: the entity
// tag that names the body's bytes (worked out from what the bytes are made
// of, never by hashing a page), Cache-Control, and the Link header that
// points readers to the feed. Tags hold a generation drawn once per loaded
// module, so a restart or a new build never meets an older one's tags.
// Pure functions but Describe, which calls the host; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pagehost/page_objects.h"
#include "pages/entry_form.h"
#include "pages/message_card.h"
#include "store/table_version.h"

namespace vorel::component {

// The Link header of the board's pages (their bytes stay as they are).
inline constexpr std::string_view kFeedLink =
    "</feed.atom>; rel=\"alternate\"; type=\"application/atom+xml\"";
// Pages that can change at any time: kept, but asked about every time.
inline constexpr std::string_view kRevalidate = "no-cache";
// The entry form shows the poster's own cookie: no shared cache keeps it.
inline constexpr std::string_view kRevalidatePrivately = "private, no-cache";

// A board page: the table's state, the cursor and the reply card's texts
// make its bytes.
std::string BoardPageTag(const store::TableVersion& version, std::int64_t nextrecord,
                         const pages::ReplyCardSettings& reply_card, bool search_box = false);
// A thread page: the table's state, the entry asked for and the texts the
// page's settings give it.
std::string ThreadPageTag(const store::TableVersion& version, std::int64_t id,
                          const pages::ReplyCardSettings& reply_card, bool links_search);
// A search page: the table's state, the query as typed and the cursor.
std::string SearchPageTag(const store::TableVersion& version, std::string_view typed,
                          std::int64_t nextrecord);
// The entry form: its query parameters and cookie keys make its bytes.
std::string EntryFormTag(const pages::EntryFormInput& input);
// The feed: the table's state makes its bytes.
std::string FeedTag(const store::TableVersion& version);

struct PageDescription {
  std::string_view content_type;  // empty: the host's HTML
  std::string entity_tag;         // empty: none
  std::string_view cache_control;
  bool links_feed = false;
};

// Hands the description to the host; a host without IResponseHeaders gets
// nothing of it (and so answers no conditional request).
void Describe(IResponse& response, const PageDescription& page);

}  // namespace vorel::component
