// The one reading of a whole number written in ASCII decimal digits, over
// std::from_chars: no blanks, no other characters, nothing past the type's
// range; a sign only where the caller says. Pure function; any thread.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace vorel {

enum class Sign {
  kNone,         // digits only: an ICQ number, a page number, a count
  kMinus,        // a leading '-' may come first (a database's own figures)
  kMinusOrPlus,  // a leading '-' or '+' may come first
};

// The number, or nullopt for anything else (an empty text, a sign alone or
// twice, a sign on an unsigned `Whole`).
template <typename Whole = std::int64_t>
std::optional<Whole> ParseWholeNumber(std::string_view text, Sign sign = Sign::kNone) {
  const char* const end = text.data() + text.size();
  const char* from = text.data();
  if (sign != Sign::kNone && !text.empty() &&
      (text.front() == '-' || (text.front() == '+' && sign == Sign::kMinusOrPlus))) {
    text.remove_prefix(1);
    if (from[0] == '+') ++from;  // from_chars takes a minus sign only
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  Whole number{};
  const auto [stop, error] = std::from_chars(from, end, number);
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

}  // namespace vorel
