// What the save page asks of an entry's content before it is stored: a
// topic or a message that readers see something of, and no more web links
// than the board allows (spam carries many), both as readers see them: the
// message is markup, so its character references are decoded first, the
// topic is shown as typed. Each check throws BadInputError with the
// visitor's message in Chinese and English. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "store/save_entry.h"

namespace vorel::component {

// Web links in a text: each "http://", "https://" and each "www." that
// starts a word (not the one right after a scheme, nor one in a mail
// address), without regard to case.
std::size_t CountWebLinks(std::string_view text);

// Readers see nothing of blanks (Unicode's White_Space) and of
// default-ignorable characters (zero-width ones, fillers), nor of a
// reference to one in the message ("&nbsp;", "&#x200B;").
void RequireTopicOrMessage(const store::PostedEntry& entry);

// The links of topic and message together at most `most_links`; in the
// message "&#104;ttp://" is a link.
void HoldToLinkCap(const store::PostedEntry& entry, std::size_t most_links);

}  // namespace vorel::component
