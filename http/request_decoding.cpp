/*
 * Splits query strings, form bodies and Cookie headers into names and values. The raw text is
 * always cut at its separators first and each part decoded afterwards, so an encoded separator
 * stays part of its name or value. Both readers share the same splitting and decoding helpers and
 * differ in what a bad part does: it fails the whole form, but in a cookie only that part is
 * dropped.
 */
#include "http/request_decoding.h"

#include "http/header_lists.h"
#include "http/percent_coding.h"
#include "base/utf8.h"

namespace vorel::http {
namespace {

std::optional<std::string> DecodeText(std::string_view text) {
  std::optional<std::string> decoded = PercentDecode(text, PlusSign::kBlank);
  // Checked after decoding, because the bytes of one character can arrive as separate escapes, as
  // in "%E7%95%99".
  if (decoded && !IsValidUtf8(*decoded)) return std::nullopt;
  return decoded;
}

// Splits "name=value" at the first "="; without one the value is empty.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view piece) {
  const std::size_t eq = piece.find('=');
  if (eq == std::string_view::npos) return {piece, {}};
  return {piece.substr(0, eq), piece.substr(eq + 1)};
}

// Calls `each` with every piece of `text` between `separator`s.
template <class Each>
void ForEachPiece(std::string_view text, char separator, Each each) {
  // Yields one piece more than there are separators: "a&&b" gives "a", "" and "b", and an empty
  // text gives one empty piece, so callers have to deal with empty ones.
  while (true) {
    const std::size_t end = text.find(separator);
    each(text.substr(0, end));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

NameValues DecodeCookieValue(std::string_view value) {
  NameValues keys;
  // The size check keeps a single quote from counting as both ends, where size() - 2 would wrap
  // around.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  // Looks at the raw text, so an encoded "%3D" doesn't turn a plain cookie into one with keys.
  if (value.find('=') == std::string_view::npos) {
    // When decoding fails the list stays empty, and the cookie is kept without any value.
    if (std::optional<std::string> plain = DecodeText(value)) keys.push_back({{}, *plain});
    return keys;
  }
  ForEachPiece(value, '&', [&](std::string_view piece) {
    if (piece.empty()) return;
    const auto [raw_key, raw_value] = SplitPair(piece);
    std::optional<std::string> key = DecodeText(raw_key);
    std::optional<std::string> decoded = DecodeText(raw_value);
    if (key && decoded) keys.push_back({std::move(*key), std::move(*decoded)});
  });
  return keys;
}

}  // namespace

std::optional<NameValues> DecodeUrlEncoded(std::string_view text) {
  NameValues out;
  bool ok = true;
  ForEachPiece(text, '&', [&](std::string_view piece) {
    // ForEachPiece can't be stopped early, so after a failure the remaining pieces are passed over
    // here.
    if (!ok || piece.empty()) return;
    const auto [raw_name, raw_value] = SplitPair(piece);
    std::optional<std::string> name = DecodeText(raw_name);
    std::optional<std::string> value = DecodeText(raw_value);
    if (!name || !value) {
      ok = false;
      return;
    }
    out.push_back({std::move(*name), std::move(*value)});
  });
  if (!ok) return std::nullopt;
  return out;
}

std::vector<RequestCookie> ParseCookieHeader(std::string_view header) {
  std::vector<RequestCookie> cookies;
  ForEachPiece(header, ';', [&](std::string_view piece) {
    piece = TrimBlanks(piece);
    // The first "=" ends the cookie's name; in "talven=Name=Kim" the value is "Name=Kim", which
    // DecodeCookieValue splits again.
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) return;
    std::optional<std::string> name = DecodeText(TrimBlanks(piece.substr(0, eq)));
    if (!name || name->empty()) return;
    cookies.push_back({std::move(*name), DecodeCookieValue(TrimBlanks(piece.substr(eq + 1)))});
  });
  return cookies;
}

}  // namespace vorel::http
