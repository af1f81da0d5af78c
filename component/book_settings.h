// The settings the class reads when it binds to a page, with their defaults:
// the connection string, how long the poster's cookie lives, and the two
// fixed texts of the reply card's send-to-a-friend form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

std::string ConnectStringSetting();
// Days the cookie lives after a save; a bad setting falls back to the default.
std::int64_t CookieDaysSetting();

}  // namespace vorel::component
