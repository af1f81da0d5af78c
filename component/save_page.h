// The save page "sortsave.asp", as the class's `Savetodb` method writes it:
// reads the posted entry form, has the store save the entry, sets the
// cookie "talven" and answers with the close page, or with a redirect to
// the board when the form was in the board's own window. A post from
// another site, an empty entry, one with too many links, a banned one and
// one over the client's rate limit are refused with nothing stored. Runs on
// the page's thread. Throws BadInputError, ForbiddenError,
// TooManyRequestsError, store::StoreFailure, DatabaseError.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/value.h"
#include "component/board_page_version.h"
#include "pagehost/page_objects.h"
#include "store/rate_limit.h"

namespace vorel::component {

struct SaveSettings {
  // When the browser drops the cookie "talven" (server's local time).
  DateTime cookie_expires;
  // Saves each client address may make (REMOTE_ADDR); off unless set.
  store::RateLimit rate_limit = {};
  // Web links allowed in topic and message together.
  std::int64_t max_links = 3;
  // Days each entry's client address and time are kept.
  std::int64_t address_days = 30;
  // With a freshness, a stored entry also sets the cookie of the version
  // it made (board_page_version.h), so the poster's next view shows it.
  PageFreshness freshness = {};

  // The cookie living `days` days from now (the clock seam's now).
  static SaveSettings CookieForDays(std::int64_t days);
};

// Refuses a post whose Origin (or Referer) names another host than its Host
// (ForbiddenError), then reads the form (a field longer than its limit,
// posted_form.h, an empty entry or too many links fail with BadInputError),
// with nothing written or stored and no cookie; then writes the close
// page's opening and saves, with the client's address and the clock
// seam's now. The cookie is set once the poster's entries were counted,
// also when the save then fails; on any failure after the opening the
// response holds the opening only and the table is as it was. The same
// entry posted again a moment later is answered as the first was.
void WriteSavePage(IRequest& request, IResponse& response, std::string_view connect_string,
                   const SaveSettings& settings);

}  // namespace vorel::component
