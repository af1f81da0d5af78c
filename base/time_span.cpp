/*
 * Splits the text into its last character, which picks a unit in seconds, and the digits before
 * it, which ParseWholeNumber reads with no sign allowed.
 */
#include "base/time_span.h"

#include "base/whole_number.h"

namespace vorel {

std::optional<std::int64_t> ParseTimeSpan(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  std::int64_t unit = 0;
  switch (text.back()) {
    case 's':
      unit = 1;
      break;
    case 'm':
      unit = 60;
      break;
    case 'h':
      unit = 3600;
      break;
    case 'd':
      unit = 86400;
      break;
    default:
      return std::nullopt;
  }
  const std::optional<std::int64_t> count = ParseWholeNumber(text.substr(0, text.size() - 1));
  // Beyond a hundred thousand years nothing on the board is older.
  if (!count || *count > std::int64_t{36'500'000} * 86400 / unit) return std::nullopt;
  // Cannot overflow: the check above caps the product at 36,500,000 days, about 3.15e12 seconds.
  return *count * unit;
}

}  // namespace vorel
