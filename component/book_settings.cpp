/*
 * Reads the class's settings by name from the shared table of settings on every call, keeping no
 * copy.
 */
#include "component/book_settings.h"

#include "base/setting_table.h"

namespace vorel::component {

std::string ConnectStringSetting() { return settings::Text(settings::kConnectString); }
std::string ReplyAuthorSetting() { return settings::Text(settings::kReplyAuthor); }
std::string ReplyMailSetting() { return settings::Text(settings::kReplyMail); }

bool SearchSetting() { return settings::IsOn(settings::kSearch); }
// With the search off this is false even if the box is on.
bool BoardSearchBoxSetting() { return SearchSetting() && settings::IsOn(settings::kBoardSearchBox); }

// A text that doesn't parse gives way to the row's default, which must itself parse: it is
// dereferenced unchecked on every call.
store::RateLimit SaveLimitSetting() {
  return store::ParseRateLimit(settings::Text(settings::kSaveLimit))
      .value_or(*store::ParseRateLimit(settings::kSaveLimit.text));
}

std::int64_t MaxLinksSetting() { return settings::WholeNumber(settings::kMaxLinks); }
std::int64_t AddressDaysSetting() { return settings::WholeNumber(settings::kAddressDays); }
std::int64_t CookieDaysSetting() { return settings::WholeNumber(settings::kCookieDays); }

}  // namespace vorel::component
