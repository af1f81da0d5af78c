// The target of a card's author link: the poster's e-mail text, escaped and
// in double quotes, unless it opens with a scheme a click could run (such as
// "javascript:" or "data:"); then the target is empty. Only "mailto:",
// "http:" and "https:" pass. Pure function; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::pages {

// True when `target` names a scheme other than mailto, http and https. A
// scheme is read as a browser reads it: past leading blanks and control
// bytes, ignoring tabs and line breaks inside it, without regard to case.
bool HasUnsafeScheme(std::string_view target);

// `"` + HtmlEscape(mail) + `"`, or `""` when HasUnsafeScheme(mail).
std::string AuthorLinkTarget(std::string_view mail);

}  // namespace vorel::pages
