/*
 * Walks the text once from the front, taking one byte or one whole character off `text` at each
 * step until nothing is left. ASCII goes through a switch that escapes, keeps or drops it; a byte
 * of 0x80 or above goes to the decoder, whose length tells how much to copy and whose code point
 * tells whether XML can hold it. A length of 0 costs one byte and yields one replacement, so each
 * pass shortens the text and the loop ends.
 */
#include "pages/xml_text.h"

#include <cstdint>

namespace vorel::pages {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 character at the front of `text`
// (2 to 4 bytes; the first byte is 0x80 or above) and its code point, or 0.
std::size_t DecodeMultiByte(std::string_view text, std::uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  std::uint32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // The smallest value for the length catches overlong forms the lead byte lets through: E0 9F BF
  // decodes to 0x7FF, below 0x800.
  if (code_point < smallest || code_point > 0x10FFFF || surrogate) return 0;
  return length;
}

}  // namespace

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char c = text.front();
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
      }
      text.remove_prefix(1);
      continue;
    }
    std::uint32_t code_point = 0;
    const std::size_t length = DecodeMultiByte(text, code_point);
    if (length == 0) {
      out += kReplacement;
      // Just the lead byte goes: in E7 95 '<' the '<' is still read by itself and escaped.
      text.remove_prefix(1);
      continue;
    }
    if (code_point != 0xFFFE && code_point != 0xFFFF) out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace vorel::pages
