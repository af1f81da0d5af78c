#include "http/log_escape.h"

#include "base/utf8.h"

namespace vorel::http {
namespace {

void AppendHexEscape(std::string_view bytes, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.append("\\x");
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
}

// Whether a character may stand in a log line as it is: no control
// character (C0, DEL, C1), no line or paragraph separator, no control of
// the text's direction (which would show the line other than it is), and
// not the backslash that begins an escape.
bool StandsAsItIs(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '\\') return false;
  if (c == 0x2028 || c == 0x2029) return false;
  if ((c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
      (c >= 0x2066 && c <= 0x2069) || c == 0x061C) {
    return false;
  }
  return true;
}

// `beyond_ascii`: characters beyond ASCII may stand as they are;
// `quoted`: the text is a quoted field, so its double quote may not.
void AppendEscaped(std::string_view text, std::string& out, bool beyond_ascii, bool quoted) {
  out.reserve(out.size() + text.size());
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = DecodeUtf8(text, c);
    const bool stands = length > 0 && StandsAsItIs(c) && (beyond_ascii || c < 0x80) &&
                        !(quoted && c == '"');
    if (length == 0) length = 1;  // a byte of no well-formed character
    if (stands) {
      out.append(text.substr(0, length));
    } else {
      AppendHexEscape(text.substr(0, length), out);
    }
    text.remove_prefix(length);
  }
}

}  // namespace

void AppendQuotedLogText(std::string_view text, std::string& out) {
  AppendEscaped(text, out, /*beyond_ascii=*/false, /*quoted=*/true);
}

void AppendLogText(std::string_view text, std::string& out) {
  AppendEscaped(text, out, /*beyond_ascii=*/true, /*quoted=*/false);
}

}  // namespace vorel::http
