#include "store/search_grams.h"

namespace vorel::store {
namespace {

std::string Hex(const std::string& gram) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(gram.size() * 2);
  for (const char c : gram) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::int32_t Tagged(const std::string& gram, std::int64_t window) {
  std::uint32_t hash = 2166136261u;
  for (const char c : gram) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  hash = (hash & 0xFFFFFF00u) | static_cast<std::uint32_t>(window & 0xFF);
  return static_cast<std::int32_t>(hash);
}

std::string NumberArray(std::int64_t window, const std::vector<std::string>& grams) {
  std::string text = "{";
  for (std::size_t i = 0; i < grams.size(); ++i) {
    if (i != 0) text += ',';
    text += std::to_string(Tagged(grams[i], window));
  }
  return text + "}";
}

}  // namespace

std::string EncodeEntryGrams(db::Dialect dialect, std::int64_t id,
                             const std::vector<std::string>& grams) {
  if (dialect == db::Dialect::kPostgres) return NumberArray(SearchWindowOf(id), grams);
  std::string tokens;
  for (const std::string& gram : grams) {
    if (!tokens.empty()) tokens += ' ';
    tokens += Hex(gram);
  }
  return tokens;
}

std::string EncodeQueryGrams(db::Dialect dialect, std::int64_t window,
                             const std::vector<std::string>& grams) {
  if (dialect == db::Dialect::kPostgres) return NumberArray(window, grams);
  std::string expression;
  for (const std::string& gram : grams) {
    if (!expression.empty()) expression += ' ';
    expression += '"' + Hex(gram) + '"';
  }
  return expression;
}

}  // namespace vorel::store
