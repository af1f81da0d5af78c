/*
 * Hands the text to the shared markup escaper in its XML mode.
 */
#include "pages/xml_text.h"

#include "base/markup_escape.h"

namespace vorel::pages {

std::string XmlEscape(std::string_view text) { return EscapeMarkup(text, Markup::kXml); }

}  // namespace vorel::pages
