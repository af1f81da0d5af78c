// Saving one posted entry (the save page's method): raises the poster's
// count on their earlier entries, sets the cookie "talven", stores the new
// entry as a new thread or as a reply, and answers with the close page or a
// redirect to the board. The whole save is one transaction: a save that
// fails stores nothing. Runs on the request's thread; saves in other threads
// or processes wait for each other in the database.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/page_objects.h"
#include "host/value.h"

namespace vorel::store {

struct SaveSettings {
  // When the browser drops the cookie "talven" (server's local time).
  DateTime cookie_expires;

  // The cookie living `days` days from now (the clock seam's now).
  static SaveSettings CookieForDays(std::int64_t days);
};

// Reads the form through `request`, answers through `response`.
// Throws BadInputError for a form the board can't take (an ICQ number or a
// replied-to entry that isn't one), PageFailure when no thread number is
// left, DatabaseError for the database's failures. Whatever the failure, the
// table is as it was and the response holds the close page's opening only.
void SavePost(IRequest& request, IResponse& response, std::string_view connect_string,
              const SaveSettings& settings);

}  // namespace vorel::store
