// The entry form as the save page takes it: its fields read from the
// request, each held to a longest length fit for real use, counted in
// characters (code points) of the decoded field, so that no field fills the
// table and the cookie "talven" (name, e-mail, ICQ) stays under 4 KB even
// when every character takes four bytes. Runs on the page's thread.
#pragma once

#include <cstddef>
#include <string_view>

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
    {"Name", &store::PostedEntry::name, 100,
     "名字太長（最多 100 字）: the name is too long (at most 100 characters)"},
    {"E-Mail", &store::PostedEntry::mail, 200,
     "電子郵件地址太長（最多 200 字）: the e-mail address is too long (at most 200 "
     "characters)"},
    {"icq", &store::PostedEntry::icq, 20,
     "ICQ 號碼太長（最多 20 字）: the ICQ number is too long (at most 20 characters)"},
    {"topic", &store::PostedEntry::topic, 200,
     "主題太長（最多 200 字）: the topic is too long (at most 200 characters)"},
    {"message", &store::PostedEntry::message, 30000,
     "留言太長（最多 30000 字）: the message is too long (at most 30000 characters)"},
    {"pro", &store::PostedEntry::pro, 100,
     "專長太長（最多 100 字）: the speciality is too long (at most 100 characters)"},
    {"quest", &store::PostedEntry::quest, 100,
     "病例類別太長（最多 100 字）: the category is too long (at most 100 characters)"},
    {"replyid", &store::PostedEntry::replyid, 20,
     "回應的留言編號太長（最多 20 字）: the number of the entry replied to is too long (at most "
     "20 characters)"},
};

// The posted fields (a missing one is empty). Throws BadInputError with the
// field's message for the first field, in the order above, that is longer
// than its limit.
store::PostedEntry ReadPostedForm(IRequest& request);

}  // namespace vorel::component
