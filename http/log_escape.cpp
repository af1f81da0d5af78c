#include "http/log_escape.h"

namespace vorel::http {
namespace {

void AppendHexEscape(unsigned char byte, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.append("\\x");
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

template <typename NeedsEscape>
void AppendEscaped(std::string_view text, std::string& out, NeedsEscape needs_escape) {
  out.reserve(out.size() + text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (needs_escape(byte)) {
      AppendHexEscape(byte, out);
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

void AppendQuotedLogText(std::string_view text, std::string& out) {
  AppendEscaped(text, out, [](unsigned char byte) {
    return IsControl(byte) || byte >= 0x80 || byte == '"' || byte == '\\';
  });
}

void AppendLogText(std::string_view text, std::string& out) {
  AppendEscaped(text, out, [](unsigned char byte) { return IsControl(byte) || byte == '\\'; });
}

}  // namespace vorel::http
