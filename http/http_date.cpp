#include "http/http_date.h"

#include <ctime>
#include <string>

namespace vorel::http {

std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
  // strptime reads names in the C locale's English, which the server never changes.
  static constexpr const char* kForms[] = {
      "%a, %d %b %Y %H:%M:%S GMT",  // IMF-fixdate
      "%A, %d-%b-%y %H:%M:%S GMT",  // RFC 850
      "%a %b %e %H:%M:%S %Y",       // asctime
  };
  const std::string date(text);
  for (const char* form : kForms) {
    std::tm parts{};
    const char* end = ::strptime(date.c_str(), form, &parts);
    if (end == nullptr || *end != '\0') continue;
    return static_cast<std::int64_t>(::timegm(&parts));
  }
  return std::nullopt;
}

}  // namespace vorel::http
