// How the board shows an entry the operator has hidden: its card keeps its
// place, structure, date, level and links (the reply link still answers
// it), but the placeholder stands in its topic and message, and its name,
// e-mail address, ICQ number, category and speciality are left out. Pure
// function; any thread.
#pragma once

#include <string_view>

#include "store/message_row.h"

namespace vorel::pages {

inline constexpr std::string_view kHiddenPlaceholder = "（此留言已由版主隱藏）";

// The row as the card step is to show it once hidden.
store::MessageRow HiddenCardRow(const store::MessageRow& row);

}  // namespace vorel::pages
