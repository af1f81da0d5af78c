// The entry form as the save page takes it: its fields read from the
// request, each held to a longest length fit for real use, counted in
// characters (code points) of the decoded field, so that no field fills the
// table and the cookie "talven" (name, e-mail, ICQ) stays under 4 KB even
// when every character takes four bytes. Runs on the page's thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "component/visitor_messages.h"
#include "pagehost/page_objects.h"
#include "store/save_entry.h"

namespace vorel::component {

struct FieldLimit {
  std::string_view field;                  // as the form names it
  std::string store::PostedEntry::*value;  // where it goes
  std::size_t most_characters;             // longest accepted
  std::string_view too_long;               // the visitor's message when it is longer
};

inline constexpr FieldLimit kFieldLimits[] = {
    {"Name", &store::PostedEntry::name, 100, kNameTooLongMessage},
    {"E-Mail", &store::PostedEntry::mail, 200, kMailTooLongMessage},
    {"icq", &store::PostedEntry::icq, 20, kIcqTooLongMessage},
    {"topic", &store::PostedEntry::topic, 200, kTopicTooLongMessage},
    {"message", &store::PostedEntry::message, 30000, kMessageTooLongMessage},
    {"pro", &store::PostedEntry::pro, 100, kProTooLongMessage},
    {"quest", &store::PostedEntry::quest, 100, kQuestTooLongMessage},
    {"replyid", &store::PostedEntry::replyid, 20, kReplyIdTooLongMessage},
};

// The posted fields (a missing one is empty). Throws BadInputError with the
// field's message for the first field, in the order above, that is longer
// than its limit.
store::PostedEntry ReadPostedForm(IRequest& request);

}  // namespace vorel::component
