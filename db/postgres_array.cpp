/*
 * Builds one brace-enclosed list from the values: 0.1 and a null become {"0.1",NULL}.
 */
#include "db/postgres_array.h"

#include <charconv>

namespace vorel::db {

std::string PostgresArray(const std::vector<Value>& values) {
  std::string out = "{";
  for (const Value& value : values) {
    if (out.size() > 1) out += ',';
    if (value.is_empty() || value.is_null()) {
      out += "NULL";
      continue;
    }
    std::string text;
    if (value.kind() == ValueKind::kReal) {  // as the driver binds a real
      char digits[32];
      // The shortest form of a double takes at most 24 characters, so the buffer suffices.
      const auto end = std::to_chars(digits, digits + sizeof digits, *value.ToReal()).ptr;
      text.assign(digits, end);
    } else {
      text = value.ToText();
    }
    // The quotes keep the text NULL apart from a null element, and commas and braces literal.
    out += '"';
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

}  // namespace vorel::db
