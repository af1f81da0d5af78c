/*
 * Decodes UTF-8 by hand and encodes it through utf8proc. The lead byte settles the length and the
 * range allowed for the second byte; the bytes after it are then checked and folded in. Validation
 * repeats that decoding until the text is used up or a character fails.
 */
#include "base/utf8.h"

#include <utf8proc.h>

namespace vorel {

std::size_t DecodeUtf8(std::string_view text, char32_t& code_point) {
  if (text.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t continuation = 0;
  unsigned char low = 0x80;  // bounds of the first continuation byte
  unsigned char high = 0xBF;
  char32_t code = 0;
  // C0 and C1 could begin only overlong two-byte forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong three-byte forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong four-byte forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before p[1] is read, as the text may end right after its lead byte.
  if (text.size() <= continuation) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 1; i <= continuation; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    // Each continuation byte adds six bits: C3 A9 starts at 3, then 3 * 64 + 0x29 is 0xE9.
    code = (code << 6) | (p[i] & 0x3F);
  }
  code_point = code;
  return continuation + 1;
}

bool IsValidUtf8(std::string_view text) {
  char32_t code_point = 0;
  while (!text.empty()) {
    const std::size_t length = DecodeUtf8(text, code_point);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void AppendCodePoint(char32_t code_point, std::string& out) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t length =
      utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

}  // namespace vorel
