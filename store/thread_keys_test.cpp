#include "store/thread_keys.h"

#include <gtest/gtest.h>

#include "store/store_errors.h"

namespace vorel::store {
namespace {

TEST(ThreadKeysTest, RootKeysCountDownInSixDigits) {
  struct Case {
    const char* label;
    std::optional<std::string> smallest;
    const char* key;
  } cases[] = {
      {"empty table", std::nullopt, "999999"},
      {"after the first thread", "999999", "999998"},
      {"the smallest is a reply", "999990-3-0", "999989"},
      {"down to the last number", "100001", "100000"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextRootKey(c.smallest), c.key) << c.label;
}

TEST(ThreadKeysTest, ThreadHeadIsTheFirstSixCharacters) {
  struct Case {
    const char* label;
    const char* order1;
    const char* head;
  } cases[] = {
      {"a thread's first entry", "999999", "999999"},
      {"a reply deep in it", "999999-10-0", "999999"},
      {"a short key", "12", "12"},
      {"whole characters, not bytes", "留言版留言版留", "留言版留言版"},
  };
  for (const Case& c : cases) EXPECT_EQ(ThreadHead(c.order1), c.head) << c.label;
}

TEST(ThreadKeysTest, NoRootKeyLeftOrADamagedHeadIsTheServersFailure) {
  struct Case {
    const char* label;
    const char* smallest;
    const char* message;
  } cases[] = {
      {"below the lowest", "100000", "The board has no thread numbers left."},
      {"below the lowest, with replies", "100000-0", "The board has no thread numbers left."},
      {"leading zeros", "000123", "The board has no thread numbers left."},
      {"letters", "abcdef", "The board could not number the new thread."},
      {"too short", "99999", "The board could not number the new thread."},
      {"a dash within the head", "9999-1", "The board could not number the new thread."},
      {"empty", "", "The board could not number the new thread."},
  };
  for (const Case& c : cases) {
    try {
      NextRootKey(std::string(c.smallest));
      ADD_FAILURE() << c.label << ": gave a key";
    } catch (const StoreFailure& e) {
      EXPECT_STREQ(e.what(), c.message) << c.label;
    }
  }
}

TEST(ThreadKeysTest, ReplyKeyAppendsTheParentsReplyCount) {
  EXPECT_EQ(ReplyKey("999999", 0), "999999-0");
  EXPECT_EQ(ReplyKey("999999-0", 0), "999999-0-0");
  EXPECT_EQ(ReplyKey("999999-2", 10), "999999-2-10");
}

}  // namespace
}  // namespace vorel::store
