// The board page "sort.asp", as the class's `book` method writes it: reads
// the cursor `nextrecord`, has the head written, then walks the table (the
// page's entries into cards, every entry into the ranking) and writes the
// count line and the rest of the page. A page is worked out once per state
// of the table and then served from the kept pages (board_page_cache.h).
// Runs on the page's thread; opens and closes its own connection. Throws
// BadInputError, DatabaseError, HostError.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pagehost/page_objects.h"
#include "pages/message_card.h"

namespace vorel::component {

// The largest cursor a page takes; the board's own links stay far below it.
inline constexpr std::int64_t kLargestNextrecord = 2147483647;

// The cursor `nextrecord` of a request: kFirstPage when missing or empty;
// BadInputError when it is not a plain whole number from 1 to
// kLargestNextrecord.
std::int64_t ReadNextrecord(IRequest& request);

// Writes the whole board page. `write_head` writes the head for the cursor
// (the class's Writehead); it is the first output. A `nextrecord` that is not
// a plain whole number from 1 to kLargestNextrecord fails before anything is
// written; one past the table's last page fails right after the head. The
// page's validator comes from the table version it was made for.
// `search_box`: the head carries the search form (the tag tells it apart).
void WriteBoardPage(IRequest& request, IResponse& response, std::string_view connect_string,
                    const pages::ReplyCardSettings& reply_card,
                    const std::function<void(std::int64_t)>& write_head, bool search_box = false);

}  // namespace vorel::component
