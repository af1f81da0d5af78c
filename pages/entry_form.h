// The entry form page: one form for a new topic and for a reply, posting to
// the save page, with the poster's name, e-mail and ICQ from the cookie
// filled in. A blank `replyid` makes it a new topic's form with a visible
// topic input; otherwise the reply's topic travels hidden. Pure function.
#pragma once

#include <string>

#include "base/value.h"

namespace vorel::pages {

// What the form is made from: three query parameters and the cookie's keys.
struct EntryFormInput {
  Value windows;      // query "windows": "this" when opened in the board's own window
  Value replyid;      // query "replyid": the ID of the entry answered, blank for a new topic
  Value topic;        // query "topic": the topic of the entry answered
  Value cookie_name;  // cookie "talven", key Name
  Value cookie_mail;  // cookie "talven", key E-Mail
  Value cookie_icq;   // cookie "talven", key icq
};

// The whole page, one text without line breaks.
std::string EntryFormPage(const EntryFormInput& input);

}  // namespace vorel::pages
