/*
 * Splits a limit text at its first slash and takes it only when both parts are whole numbers from
 * 1 up; the bare "0" is matched before that.
 */
#include "store/rate_limit.h"

#include <algorithm>

#include "base/whole_number.h"

namespace vorel::store {

std::optional<RateLimit> ParseRateLimit(std::string_view text) {
  if (text == "0") return RateLimit{};
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<std::int64_t> count = ParseWholeNumber(text.substr(0, slash));
  const std::optional<std::int64_t> seconds = ParseWholeNumber(text.substr(slash + 1));
  if (!count || !seconds || *count < 1 || *seconds < 1) return std::nullopt;
  return RateLimit{*count, *seconds};
}

std::int64_t SecondsUntilSlotFrees(const RateLimit& limit, std::int64_t oldest, std::int64_t now) {
  // With a span of 60 and the oldest save at 100, the wait at 130 is 30; at 160 it would be 0 and
  // is raised to 1.
  return std::max<std::int64_t>(1, oldest + limit.seconds - now);
}

}  // namespace vorel::store
