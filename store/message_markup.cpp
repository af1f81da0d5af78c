/*
 * Escapes typed text for storage in one pass, character by character, so the markup it writes is
 * never itself escaped again.
 */
#include "store/message_markup.h"

namespace vorel::store {

std::string MessageMarkup(std::string_view typed) {
  std::string markup;
  markup.reserve(typed.size());
  for (char c : typed) {
    switch (c) {
      case '<':
        markup += "&lt;";
        break;
      case '>':
        markup += "&gt;";
        break;
      case '\r':
        markup += "<br>";
        break;
      default:
        markup += c;
    }
  }
  return markup;
}

}  // namespace vorel::store
