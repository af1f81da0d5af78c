/*
 * Escapes text in one pass, taking a character off the front each time round. ASCII goes through
 * the entity table in both modes; in XML, bytes from 0x80 up are decoded as UTF-8 first, while
 * HTML copies them unchanged.
 */
#include "base/markup_escape.h"

#include "base/utf8.h"

namespace vorel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The entity an ASCII character is written as, or nothing.
std::string_view EntityFor(char c, Markup markup) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return markup == Markup::kXml ? "&apos;" : "";
    default:
      return "";
  }
}

// Whether XML 1.0 can hold the character at all.
bool XmlHolds(unsigned char byte) {
  return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r';
}

}  // namespace

std::string EscapeMarkup(std::string_view text, Markup markup) {
  const bool xml = markup == Markup::kXml;
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    std::size_t length = 1;
    if (xml && byte >= 0x80) {
      char32_t code_point = 0;
      length = DecodeUtf8(text, code_point);
      // A length of 0 means no character could be decoded. One byte is then replaced and skipped,
      // so the loop moves on: B0 DD becomes two U+FFFD.
      if (length == 0) {
        out += kReplacement;
        length = 1;
      } else if (code_point != 0xFFFE && code_point != 0xFFFF) {
        out += text.substr(0, length);
      }
    } else if (const std::string_view entity = EntityFor(c, markup); !entity.empty()) {
      out += entity;
    } else if (!xml || XmlHolds(byte)) {
      out += c;
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace vorel
