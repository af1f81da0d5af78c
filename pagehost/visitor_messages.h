// What the page host tells a visitor when a page script cannot run or fails
// without saying why, each text written here once: Traditional Chinese, a
// colon, then English. The HTTP server's short pages use kPageFailedMessage
// too. Constants; any thread.
#pragma once

#include <string_view>

namespace vorel {

inline constexpr std::string_view kPageFailedMessage =
    "無法產生這個網頁: The page could not be made.";
inline constexpr std::string_view kNoSuchPageMethodMessage =
    "留言版沒有這個網頁: This page of the board is not available.";
inline constexpr std::string_view kComponentUnavailableMessage =
    "留言版的元件無法使用: The board's component is not available.";

}  // namespace vorel
