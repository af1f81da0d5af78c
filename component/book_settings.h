// The settings the class reads when it binds to a page, with their defaults:
// the connection string, how long the poster's cookie lives, the two fixed
// texts of the reply card's send-to-a-friend form, and the save's defences
// (saves per client address, web links per entry, days addresses are kept).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/rate_limit.h"

namespace vorel::component {

inline constexpr std::string_view kConnectStringSetting = "vorel.book.ConnectString";
inline constexpr std::string_view kDefaultConnectString =
    "Provider=Microsoft.Jet.OLEDB.4.0; Data Source=c:\\inetpub\\wwwroot\\vorel\\book.mdb";

inline constexpr std::string_view kCookieDaysSetting = "vorel.book.CookieDays";
inline constexpr std::int64_t kDefaultCookieDays = 365;

inline constexpr std::string_view kReplyAuthorSetting = "vorel.book.ReplyCardAuthor";
inline constexpr std::string_view kDefaultReplyAuthor = "ZENTAK";
inline constexpr std::string_view kReplyMailSetting = "vorel.book.ReplyCardMail";
inline constexpr std::string_view kDefaultReplyMail = "webmaster@example.com";

inline constexpr std::string_view kSaveLimitSetting = "vorel.book.SaveLimit";
inline constexpr std::string_view kDefaultSaveLimit = "6/60";
inline constexpr std::string_view kMaxLinksSetting = "vorel.book.MaxLinks";
inline constexpr std::int64_t kDefaultMaxLinks = 3;
inline constexpr std::string_view kAddressDaysSetting = "vorel.book.AddressDays";
inline constexpr std::int64_t kDefaultAddressDays = 30;

std::string ConnectStringSetting();
// Days the cookie lives after a save; a bad setting falls back to the default.
std::int64_t CookieDaysSetting();
// Each of these falls back to its default when the setting is bad.
store::RateLimit SaveLimitSetting();
std::int64_t MaxLinksSetting();     // 0 or more
std::int64_t AddressDaysSetting();  // 1 or more

}  // namespace vorel::component
