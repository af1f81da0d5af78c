// The settings the class reads when it binds to a page, each a row of the
// table of settings (base/setting_table.h) with its default there: the
// connection string, how long the poster's cookie lives, the two fixed
// texts of the reply card's send-to-a-friend form, and the save's defences
// (saves per client address, web links per entry, days addresses are kept).
// Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "store/rate_limit.h"

namespace vorel::component {

std::string ConnectStringSetting();
std::string ReplyAuthorSetting();
std::string ReplyMailSetting();
bool SearchSetting();          // the search page and the links to it
bool BoardSearchBoxSetting();  // the board head's search form (with the search on)
// Each of these falls back to its default when the setting is bad.
std::int64_t CookieDaysSetting();  // 0 or more: days the cookie lives after a save
store::RateLimit SaveLimitSetting();
std::int64_t MaxLinksSetting();     // 0 or more
std::int64_t AddressDaysSetting();  // 1 or more

}  // namespace vorel::component
