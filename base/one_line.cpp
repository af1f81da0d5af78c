#include "base/one_line.h"

namespace vorel {
namespace {

// How many bytes at `at` end the line in that form's eyes (a C1 control
// character is two bytes of UTF-8), or 0.
std::size_t LineEndingAt(std::string_view text, std::size_t at, OneLine form) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (form == OneLine::kMessage) return byte == '\n' ? 1 : 0;
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next < 0xA0) return 2;  // U+0080 to U+009F
  }
  return 0;
}

}  // namespace

std::string OnOneLine(std::string_view text, OneLine form) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t ending = LineEndingAt(text, i, form);
    if (ending == 0) {
      line += text[i];
      continue;
    }
    line += ' ';
    i += ending - 1;
    if (form != OneLine::kMessage) continue;
    while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
  }
  return line;
}

}  // namespace vorel
