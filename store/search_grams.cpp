/*
 * Turns an entry's or a query's grams into the form one engine's index stores. Both sides go
 * through the same helpers and the same longest gram length, and must go on doing so: a gram
 * encoded differently in the query would not match the entry's.
 */
#include "store/search_grams.h"

namespace vorel::store {
namespace {

constexpr std::size_t kEmbeddedGramsLongest = 3;
constexpr std::size_t kServerGramsLongest = 2;

void AppendHex(std::string_view gram, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const char c : gram) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

// Small windows take tags 0 to 127, large ones 128 to 255. ID 300000 is in small window 73 (tag
// 73) and large window 1 (tag 129). Tags repeat after 128 windows, so a match alone doesn't prove
// the window.
std::uint32_t Tag(int shift, std::int64_t window) {
  const auto low = static_cast<std::uint32_t>(window & 0x7F);
  return shift == kLargeWindowShift ? 0x80u | low : low;
}

// The tag replaces the hash's low byte, leaving 24 bits of hash: different grams may share a
// number. Hashes from 0x80000000 up come out negative, as the column's integers are signed.
std::int32_t Tagged(const std::string& gram, std::uint32_t tag) {
  std::uint32_t hash = 2166136261u;
  for (const char c : gram) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>((hash & 0xFFFFFF00u) | tag);
}

void AppendNumbers(const std::vector<std::string>& grams, std::uint32_t tag, std::string& text) {
  for (const std::string& gram : grams) {
    // The text starts as "{", so a size above 1 means a number is there already, even from an
    // earlier call.
    if (text.size() > 1) text += ',';
    text += std::to_string(Tagged(gram, tag));
  }
}

}  // namespace

std::vector<Value> EncodeEntry(db::Dialect dialect, std::int64_t id, const SearchableText& text) {
  if (dialect == db::Dialect::kPostgres) {
    const std::vector<std::string> grams = EntryGrams(text, kServerGramsLongest);
    std::string array = "{";
    AppendNumbers(grams, Tag(kSmallWindowShift, id >> kSmallWindowShift), array);
    AppendNumbers(grams, Tag(kLargeWindowShift, id >> kLargeWindowShift), array);
    return {Value(id), Value(array + "}")};
  }
  std::string tokens;
  for (const std::string& gram : EntryGrams(text, kEmbeddedGramsLongest)) {
    if (!tokens.empty()) tokens += ' ';
    AppendHex(gram, tokens);
  }
  return {Value(id), Value(tokens)};
}

std::string EncodeMatch(const SearchQuery& query) {
  std::string expression;
  for (const std::string& gram : QueryGrams(query, kEmbeddedGramsLongest)) {
    if (!expression.empty()) expression += ' ';
    // FTS5 requires all strings that stand side by side; the gram "ab" becomes "6162" in quotes.
    expression += '"';
    AppendHex(gram, expression);
    expression += '"';
  }
  return expression;
}

std::string EncodeWindowGrams(const SearchQuery& query, int shift, std::int64_t window) {
  std::string array = "{";
  AppendNumbers(QueryGrams(query, kServerGramsLongest), Tag(shift, window), array);
  return array + "}";
}

}  // namespace vorel::store
