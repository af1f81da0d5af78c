// The thread page "sortthread.asp?id=ID", as the class's `thread` method
// writes it: reads `id`, then the thread that holds that entry, whether
// each is hidden and which board page holds the thread, and writes the page
// (pages/thread_page.h). A page is worked out once per state of the table
// and entry asked for, then served from the kept pages
// (thread_page_cache.h). Runs on the page's thread; opens and closes its own
// connection. Throws NotFoundError (an ID that is no plain whole number from
// 1, or names no entry), DatabaseError, HostError.
#pragma once

#include <string_view>

#include "pagehost/page_objects.h"
#include "pages/message_card.h"

namespace vorel::component {

void WriteThreadPage(IRequest& request, IResponse& response, std::string_view connect_string,
                     const pages::ReplyCardSettings& reply_card, bool links_search);

}  // namespace vorel::component
