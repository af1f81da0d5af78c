// ASCII case folding for the names compared without regard to case: request
// fields and cookie keys, route paths, file names, registry keys, column and
// member names, URL schemes. Bytes outside A-Z stay as they are. Pure
// functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

constexpr char FoldAsciiCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// The text with A-Z folded to a-z.
inline std::string FoldedAsciiCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldAsciiCase(c);
  return out;
}

}  // namespace vorel
