/*
 * Folds text character by character and counts characters, both stepping one byte past a byte that
 * cannot be decoded.
 */
#include "base/search_folding.h"

#include "base/utf8.h"

namespace vorel {
namespace {

char32_t Folded(char32_t c) {
  // Width goes before case, so that full-width capitals reach the last test: U+FF21 becomes 0x41,
  // "A", and then 0x61, "a".
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
  if (c == 0x3000) c = U' ';
  if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  return c;
}

}  // namespace

std::string FoldForSearch(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // ASCII needs no decoding, being one byte per character.
    if (byte < 0x80) {
      out += static_cast<char>(Folded(byte));
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text.substr(i), c);
    if (length == 0) {
      AppendCodePoint(U'\uFFFD', out);
      ++i;
    } else {
      AppendCodePoint(Folded(c), out);
      i += length;
    }
  }
  return out;
}

std::size_t SearchCharacterCount(std::string_view text) {
  std::size_t count = 0;
  // The count rises once per step, whether the step was a character or a broken byte.
  for (std::size_t i = 0; i < text.size(); ++count) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(text.substr(i), c);
    i += length == 0 ? 1 : length;
  }
  return count;
}

}  // namespace vorel
