// What the save page asks of an entry's content before it is stored: a
// topic or a message that is more than blanks, and no more web links than
// the board allows (spam carries many). Each check throws BadInputError
// with the visitor's message in Chinese and English. Pure functions; any
// thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "store/save_entry.h"

namespace vorel::component {

// Web links in a text: each "http://", "https://" and each "www." that
// starts a word (not the one right after a scheme, nor one in a mail
// address), without regard to case.
std::size_t CountWebLinks(std::string_view text);

// Blanks are spaces, tabs, line breaks, no-break and ideographic spaces.
void RequireTopicOrMessage(const store::PostedEntry& entry);

// The links of topic and message together at most `most_links`.
void HoldToLinkCap(const store::PostedEntry& entry, std::size_t most_links);

}  // namespace vorel::component
