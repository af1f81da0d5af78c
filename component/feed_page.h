// The board's feed "/feed.atom", as the class's `feed` method writes it:
// the newest entries, read in one snapshot with the table version that
// names them, as an Atom document with that version's validator. Runs on
// the page's thread; opens and closes its own connection. Throws
// DatabaseError, HostError.
#pragma once

#include <cstdint>
#include <string_view>

#include "pagehost/page_objects.h"

namespace vorel::component {

// How many entries the feed lists.
inline constexpr std::int64_t kFeedEntries = 30;

void WriteFeedPage(IResponse& response, std::string_view connect_string);

}  // namespace vorel::component
