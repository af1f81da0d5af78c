/*
 * Copies the text and blanks control characters in place; bytes from 0x80 up stay unless they form
 * a C1 pair, so other UTF-8 text passes unchanged.
 */
#include "operators/terminal_text.h"

namespace vorel::operators {

std::string OnOneLine(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte < 0x20 || byte == 0x7F) {
      out[i] = ' ';
    } else if (byte == 0xC2 && i + 1 < out.size() &&
               static_cast<unsigned char>(out[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(out[i + 1]) < 0xA0) {
      out[i] = ' ';  // a C1 control character, U+0080 to U+009F
      // C2 85 shrinks to one space.
      out.erase(i + 1, 1);
    }
  }
  return out;
}

}  // namespace vorel::operators
