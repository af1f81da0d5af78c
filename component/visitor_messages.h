// What the board tells a visitor, each text written here once: Traditional
// Chinese, a colon, then English (two refusals of a save in English alone).
// The pages throw them as BadInputError and its kin; the failure translation
// reports failures with them. Constants and pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::component {

// The board page's address.
inline constexpr std::string_view kBadPageNumberMessage =
    "頁次不正確: The page number is not valid.";
inline constexpr std::string_view kNoSuchBoardPageMessage =
    "留言版沒有這一頁: There is no such page of the board.";

// The thread page's address, and the search turned off.
inline constexpr std::string_view kNoSuchEntryMessage =
    "留言版沒有這篇留言: There is no such entry on the board.";
inline constexpr std::string_view kSearchOffMessage =
    "本留言版沒有開放搜尋: This board's search is turned off.";

// A search the board does not take, or cannot answer yet.
inline constexpr std::string_view kSearchTooLongMessage =
    "搜尋的文字太長（最多 200 字）: the search is too long (at most 200 characters).";
inline constexpr std::string_view kSearchTooManyWordsMessage =
    "搜尋的詞太多（最多 10 個）: the search has too many words (at most 10).";
inline constexpr std::string_view kSearchUnclosedQuoteMessage =
    "搜尋中的引號沒有成對: a quotation mark in the search is not closed.";
inline constexpr std::string_view kSearchNotReadyMessage =
    "搜尋正在準備中，請稍後再試: search is being prepared; please try again shortly.";

// A field of the entry form longer than it may be.
inline constexpr std::string_view kNameTooLongMessage =
    "名字太長（最多 100 字）: the name is too long (at most 100 characters)";
inline constexpr std::string_view kMailTooLongMessage =
    "電子郵件地址太長（最多 200 字）: the e-mail address is too long (at most 200 characters)";
inline constexpr std::string_view kIcqTooLongMessage =
    "ICQ 號碼太長（最多 20 字）: the ICQ number is too long (at most 20 characters)";
inline constexpr std::string_view kTopicTooLongMessage =
    "主題太長（最多 200 字）: the topic is too long (at most 200 characters)";
inline constexpr std::string_view kMessageTooLongMessage =
    "留言太長（最多 30000 字）: the message is too long (at most 30000 characters)";
inline constexpr std::string_view kProTooLongMessage =
    "專長太長（最多 100 字）: the speciality is too long (at most 100 characters)";
inline constexpr std::string_view kQuestTooLongMessage =
    "病例類別太長（最多 100 字）: the category is too long (at most 100 characters)";
inline constexpr std::string_view kReplyIdTooLongMessage =
    "回應的留言編號太長（最多 20 字）: the number of the entry replied to is too long (at most "
    "20 characters)";

// A save the board refuses.
inline constexpr std::string_view kEmptyEntryMessage =
    "主題和留言都是空的，留言沒有存下: the topic and the message are both empty; nothing was "
    "saved.";
inline std::string TooManyLinksMessage(std::size_t most_links) {
  const std::string most = std::to_string(most_links);
  return "留言中的網址太多（最多 " + most +
         " 個），留言沒有存下: too many web links in the topic and message (at most " + most +
         "); nothing was saved.";
}
inline constexpr std::string_view kOtherSiteMessage =
    "這個表單不是從本留言版送出的，留言沒有存下: the form was not sent from this board's own "
    "page; nothing was saved.";
inline constexpr std::string_view kNoSuchParentMessage =
    "The entry you are replying to does not exist.";
inline constexpr std::string_view kIcqNotANumberMessage =
    "The ICQ number must be a whole number made of digits.";
inline constexpr std::string_view kCountAtLargestMessage =
    "您的留言數已達留言版能記下的最大數目，留言沒有存下: your count of entries has reached the "
    "largest number the board can hold; nothing was saved.";
inline std::string PostedTooOftenMessage(std::int64_t retry_after_seconds) {
  const std::string seconds = std::to_string(retry_after_seconds);
  return "留言太頻繁，請 " + seconds +
         " 秒後再試: you have posted too often; please try again in " + seconds + " seconds.";
}
inline constexpr std::string_view kBannedMessage =
    "您已被禁止在本留言版留言，留言沒有存下: you may not post on this board; nothing was saved.";

// A failure, as the failure translation and the health check report it.
inline constexpr std::string_view kDiskFullMessage =
    "留言版的磁碟已滿，留言沒有存下，請稍後再試: the board's disk is full and nothing was saved; "
    "please try again later.";
inline constexpr std::string_view kDatabaseUnavailableMessage =
    "留言版的資料庫暫時無法使用，請稍後再試: the board's database is not available for the "
    "moment; please try again shortly.";
inline constexpr std::string_view kUnconfirmedSaveMessage =
    "留言可能已經存下，但資料庫沒有確認；重送之前請先看看留言版: your entry may have been saved, "
    "but the database did not confirm it; please look at the board before sending it again.";
inline constexpr std::string_view kDatabaseFailedMessage =
    "留言版的資料庫無法完成這個要求: The board's database could not complete the request.";
inline constexpr std::string_view kPageHostFailedMessage =
    "網頁主機無法完成這個要求: The page host could not complete the request.";
inline constexpr std::string_view kBoardFailedMessage =
    "留言版無法完成這個要求: The board could not complete the request.";
inline constexpr std::string_view kDatabaseNotAnsweringMessage =
    "留言版的資料庫沒有回應，請稍後再試: The board's database is not answering; please try "
    "again later.";

}  // namespace vorel::component
