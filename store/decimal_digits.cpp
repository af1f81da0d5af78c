/*
 * Folds ASCII digits into a 64-bit number from left to right.
 */
#include "store/decimal_digits.h"

#include <limits>

namespace vorel::store {

std::optional<std::int64_t> ParseDecimalDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined: after 922337203685477580,
    // digit 7 passes and 8 fails.
    if (number > (kMax - digit) / 10) return std::nullopt;
    number = number * 10 + digit;
  }
  return number;
}

}  // namespace vorel::store
