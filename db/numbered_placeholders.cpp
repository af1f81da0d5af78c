#include "db/numbered_placeholders.h"

namespace vorel::db {
namespace {

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The end of the part that starts at `at` (just past it); `at` is where a
// quote, comment or dollar quote opens, or npos when nothing opens there.
std::size_t EndOfQuotedPart(std::string_view sql, std::size_t at) {
  const char c = sql[at];
  const auto next = [&](std::size_t i) { return i < sql.size() ? sql[i] : '\0'; };
  if (c == '\'' || c == '"') {
    // A string written E'...' takes backslash escapes.
    const bool escapes = c == '\'' && at > 0 && (sql[at - 1] == 'E' || sql[at - 1] == 'e') &&
                         (at == 1 || !IsWordCharacter(sql[at - 2]));
    for (std::size_t i = at + 1; i < sql.size(); ++i) {
      if (escapes && sql[i] == '\\') {
        ++i;
      } else if (sql[i] == c) {
        if (next(i + 1) != c) return i + 1;
        ++i;  // a doubled quote stands for itself
      }
    }
    return sql.size();
  }
  if (c == '-' && next(at + 1) == '-') {
    const std::size_t end = sql.find('\n', at);
    return end == std::string_view::npos ? sql.size() : end;
  }
  if (c == '/' && next(at + 1) == '*') {
    int depth = 0;  // block comments nest
    for (std::size_t i = at; i + 1 < sql.size(); ++i) {
      if (sql[i] == '/' && sql[i + 1] == '*') {
        ++depth;
        ++i;
      } else if (sql[i] == '*' && sql[i + 1] == '/') {
        ++i;
        if (--depth == 0) return i + 1;
      }
    }
    return sql.size();
  }
  if (c == '$' && (at == 0 || !IsWordCharacter(sql[at - 1]))) {
    std::size_t tag_end = at + 1;
    const char first = next(tag_end);
    if (first >= '0' && first <= '9') return std::string_view::npos;  // $1: a numbered value
    while (tag_end < sql.size() && IsWordCharacter(sql[tag_end])) ++tag_end;
    if (next(tag_end) != '$') return std::string_view::npos;
    const std::string_view tag = sql.substr(at, tag_end + 1 - at);
    const std::size_t close = sql.find(tag, tag_end + 1);
    return close == std::string_view::npos ? sql.size() : close + tag.size();
  }
  return std::string_view::npos;
}

}  // namespace

NumberedStatement NumberPlaceholders(std::string_view sql) {
  NumberedStatement out;
  out.text.reserve(sql.size() + 16);
  for (std::size_t i = 0; i < sql.size();) {
    if (sql[i] == '?') {
      out.text += '$';
      out.text += std::to_string(++out.parameters);
      ++i;
      continue;
    }
    const std::size_t end = EndOfQuotedPart(sql, i);
    if (end == std::string_view::npos) {
      out.text += sql[i++];
      continue;
    }
    out.text.append(sql.substr(i, end - i));
    i = end;
  }
  return out;
}

}  // namespace vorel::db
