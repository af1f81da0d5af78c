/*
 * Turns %XX escapes into bytes and back, one byte at a time and with no regard for characters, so
 * multi-byte text passes through as separate escapes.
 */
#include "http/percent_coding.h"

namespace vorel::http {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, PlusSign plus) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes with 2 < 3, "%4" fails with 2 >= 2.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigitValue(text[i + 1]);
      const int low = HexDigitValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // For "%4A" this is 4 * 16 + 10 = 74, the letter J.
      out.push_back(static_cast<char>(high * 16 + low));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else if (c == '+' && plus == PlusSign::kBlank) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void AppendPercentEncoded(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // A negative char would give a negative index into kHex after the shift.
    const auto byte = static_cast<unsigned char>(c);
    if (IsAsciiAlnum(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

}  // namespace vorel::http
