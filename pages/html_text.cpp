/*
 * Turns foreign text into the forms a page can hold: escaped markup, a quoted attribute built on
 * that, and percent-encoding, which runs twice for script links.
 */
#include "pages/html_text.h"

#include "base/markup_escape.h"

namespace vorel::pages {

std::string HtmlEscape(std::string_view text) { return EscapeMarkup(text, Markup::kHtml); }

std::string QuotedAttribute(std::string_view text) {
  std::string out = "\"";
  out += HtmlEscape(text);
  out += '"';
  return out;
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, so that a UTF-8 byte such as 0xE4 shifts to index 14 and not to a negative one; it
    // becomes %E4.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                            byte == '.' || byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
  return out;
}

// An ampersand becomes %26 in the first pass and %2526 in the second.
std::string ScriptLinkEncode(std::string_view text) { return UrlEncode(UrlEncode(text)); }

}  // namespace vorel::pages
