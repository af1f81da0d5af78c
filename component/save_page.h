// The save page "sortsave.asp", as the class's `Savetodb` method writes it:
// reads the posted entry form, has the store save the entry, sets the
// cookie "talven" and answers with the close page, or with a redirect to
// the board when the form was in the board's own window. Runs on the page's
// thread. Throws BadInputError, PageFailure, DatabaseError.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/page_objects.h"
#include "host/value.h"

namespace vorel::component {

struct SaveSettings {
  // When the browser drops the cookie "talven" (server's local time).
  DateTime cookie_expires;

  // The cookie living `days` days from now (the clock seam's now).
  static SaveSettings CookieForDays(std::int64_t days);
};

// Reads the form (a field longer than its limit, posted_form.h, fails with
// nothing written or stored and no cookie), writes the close page's
// opening, then saves. The cookie is set once the poster's entries were
// counted, also when the save then fails; on any failure after the opening
// the response holds the opening only and the table is as it was.
void WriteSavePage(IRequest& request, IResponse& response, std::string_view connect_string,
                   const SaveSettings& settings);

}  // namespace vorel::component
