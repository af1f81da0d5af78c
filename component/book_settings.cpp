#include "component/book_settings.h"

#include "base/settings.h"
#include "base/value.h"

namespace vorel::component {

std::string ConnectStringSetting() {
  return settings::Get(kConnectStringSetting, kDefaultConnectString);
}

store::RateLimit SaveLimitSetting() {
  return store::ParseRateLimit(settings::Get(kSaveLimitSetting, kDefaultSaveLimit))
      .value_or(*store::ParseRateLimit(kDefaultSaveLimit));
}

std::int64_t MaxLinksSetting() {
  auto links = Value(settings::Get(kMaxLinksSetting, "")).ToInteger();
  return links && *links >= 0 ? *links : kDefaultMaxLinks;
}

std::int64_t AddressDaysSetting() {
  auto days = Value(settings::Get(kAddressDaysSetting, "")).ToInteger();
  return days && *days >= 1 ? *days : kDefaultAddressDays;
}

std::int64_t CookieDaysSetting() {
  auto days = Value(settings::Get(kCookieDaysSetting, "")).ToInteger();
  return days && *days >= 0 ? *days : kDefaultCookieDays;
}

}  // namespace vorel::component
