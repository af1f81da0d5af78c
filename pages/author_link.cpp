#include "pages/author_link.h"

#include "base/ascii_case.h"
#include "pages/html_text.h"

namespace vorel::pages {
namespace {

bool IsSchemeByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// Browsers drop tabs and line breaks anywhere in an address before reading it.
bool IsDroppedInsideAddress(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool HasUnsafeScheme(std::string_view target) {
  std::size_t i = 0;
  while (i < target.size() && static_cast<unsigned char>(target[i]) <= 0x20) ++i;
  std::string scheme;
  for (; i < target.size(); ++i) {
    const char c = target[i];
    if (IsDroppedInsideAddress(c)) continue;
    if (c == ':') break;
    if (!IsSchemeByte(c)) return false;  // no scheme: a relative address
    scheme += FoldAsciiCase(c);
  }
  if (i == target.size() || scheme.empty()) return false;
  return scheme != "mailto" && scheme != "http" && scheme != "https";
}

std::string AuthorLinkTarget(std::string_view mail) {
  if (HasUnsafeScheme(mail)) return "\"\"";
  return QuotedAttribute(mail);
}

}  // namespace vorel::pages
