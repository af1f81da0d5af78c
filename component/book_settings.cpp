#include "component/book_settings.h"

#include "host/settings.h"
#include "host/value.h"

namespace vorel::component {

std::string ConnectStringSetting() {
  return settings::Get(kConnectStringSetting, kDefaultConnectString);
}

std::int64_t CookieDaysSetting() {
  auto days = Value(settings::Get(kCookieDaysSetting, "")).ToInteger();
  return days && *days >= 0 ? *days : kDefaultCookieDays;
}

}  // namespace vorel::component
