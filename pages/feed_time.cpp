#include "pages/feed_time.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/table_date.h"

namespace vorel::pages {

std::optional<std::string> FeedTime(const Value& adddate) {
  if (adddate.IsBlank()) return std::nullopt;
  const std::optional<std::string> text = TableDateOf(adddate.ToText());
  if (!text) return std::nullopt;
  std::tm parts{};
  const char* end = ::strptime(text->c_str(), "%Y-%m-%d %H:%M:%S", &parts);
  if (end == nullptr || *end != '\0') return std::nullopt;
  parts.tm_isdst = -1;  // the zone's rules decide
  const std::time_t moment = std::mktime(&parts);
  std::tm local{};
  if (moment == static_cast<std::time_t>(-1) || ::localtime_r(&moment, &local) == nullptr) {
    return std::nullopt;
  }
  // A time the zone skipped (a spring-forward gap) comes out as mktime moved
  // it, so the fields and the offset always name one moment.
  const long offset_minutes = local.tm_gmtoff / 60;
  const long offset = std::labs(offset_minutes);
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset_minutes < 0 ? '-' : '+', offset / 60, offset % 60);
  return std::string(out);
}

}  // namespace vorel::pages
