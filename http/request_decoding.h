// Decoding what a request carries into names and values: query strings and
// `application/x-www-form-urlencoded` bodies (strict: malformed escapes or
// text that is not UTF-8 reject the whole input), and the Cookie header,
// including cookies with keys ("talven=Name=...&E%2DMail=..."), read
// leniently. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::http {

struct NameValue {
  std::string name;
  std::string value;
  friend bool operator==(const NameValue&, const NameValue&) = default;
};
using NameValues = std::vector<NameValue>;

// "a=1&b=x+y" -> {a, 1}, {b, "x y"}; a piece without "=" is a name with an
// empty value; empty pieces are skipped. nullopt when a name or value has a
// malformed escape ("%", "%4", "%zz") or does not decode to UTF-8.
std::optional<NameValues> DecodeUrlEncoded(std::string_view text);

// One cookie as the browser sent it. A cookie with keys lists them in the
// order sent; a plain cookie (no "=" in its value) has its value under the
// empty key.
struct RequestCookie {
  std::string name;
  NameValues keys;
  friend bool operator==(const RequestCookie&, const RequestCookie&) = default;
};

// "a=1; talven=Name=Kim&E%2DMail=k%40x" -> the cookies in the order sent.
// Names, keys and values are percent-decoded ("+" is a blank). Browsers send
// every cookie of the site, not only ours, so a cookie or key that does not
// decode to UTF-8 is dropped rather than failing the request.
std::vector<RequestCookie> ParseCookieHeader(std::string_view header);

}  // namespace vorel::http
