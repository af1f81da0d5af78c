/*
 * Pins down the keys that order a board's threads, through tables of inputs and expected answers.
 * A new root key is derived from the smallest stored key, so that plain string order puts the
 * newest thread first. Replies extend their parent's key, and the head of any key leads back to
 * its root. The cases sit where the rules change: the step from six digits to a leading zero, the
 * lowest key, and keys of another form.
 */
#include "store/thread_keys.h"

#include <gtest/gtest.h>

#include "store/store_errors.h"

namespace vorel::store {
namespace {

// The lowest root key of all: as many zeros as the longest key leaves room for.
const std::string kLowestKey = std::string(kLongestRootKey - 6, '0') + "100000";

// Numbers run from 999999 down to 100000, then start again behind one more zero: after "100000"
// comes "0999999". A reply as the smallest key counts as its root, so "999990-3-0" gives "999989".
TEST(ThreadKeysTest, RootKeysCountDownInSixDigitsThenAfterLeadingZeros) {
  struct Case {
    const char* label;
    std::optional<std::string> smallest;
    std::string key;
  } cases[] = {
      {"empty table", std::nullopt, "999999"},
      {"after the first thread", "999999", "999998"},
      {"the smallest is a reply", "999990-3-0", "999989"},
      {"down to the last six-digit number", "100001", "100000"},
      {"after the last six-digit number", "100000", "0999999"},
      {"after it, with replies", "100000-0-1", "0999999"},
      {"one zero", "0999999", "0999998"},
      {"one zero, a reply", "0500000-2", "0499999"},
      {"down to the last with one zero", "0100000", "00999999"},
      {"two zeros", "00999999-0", "00999998"},
      {"the last of all", std::string(kLongestRootKey - 6, '0') + "100001", kLowestKey},
  };
  for (const Case& c : cases) EXPECT_EQ(NextRootKey(c.smallest), c.key) << c.label;
}

// The five steps from "100002" give 100001, 100000, 0999999, 0999998 and 0999997, so the loop
// crosses the change of length, where comparing as numbers and as strings could differ.
TEST(ThreadKeysTest, EachNewRootKeySortsBeforeTheOneBefore) {
  std::string key = "100002";
  for (int i = 0; i < 5; ++i) {
    const std::string next = NextRootKey(key);
    EXPECT_LT(next, key);
    EXPECT_LT(next + "-0", key) << "its replies too";
    key = next;
  }
  EXPECT_EQ(key, "0999997");
}

// A longer head is taken only when the zeros are followed by six digits that don't begin with
// zero. "0012345-1" has just five after its zeros, so it is cut to "001234".
TEST(ThreadKeysTest, ThreadHeadIsTheFirstSixCharactersOrALongerKeysRoot) {
  struct Case {
    const char* label;
    const char* order1;
    const char* head;
  } cases[] = {
      {"a thread's first entry", "999999", "999999"},
      {"a reply deep in it", "999999-10-0", "999999"},
      {"a seven-digit key another tool wrote", "1000000-1", "100000"},
      {"a key of one zero", "0999999", "0999999"},
      {"a reply under it", "0999999-10-0", "0999999"},
      {"a key of two zeros", "00999998-3", "00999998"},
      {"zeros and six digits beginning with zero", "0012345-1", "001234"},
      {"zeros and five digits", "099999-1", "099999"},
      {"zeros and letters", "0abcdefg", "0abcde"},
      {"a short key", "12", "12"},
      {"whole characters, not bytes", "留言版留言版留", "留言版留言版"},
  };
  for (const Case& c : cases) EXPECT_EQ(ThreadHead(c.order1), c.head) << c.label;
}

// The key one zero longer than the lowest is refused for its length alone.
TEST(ThreadKeysTest, BoardRootKeys) {
  struct Case {
    std::string root;
    bool board_key;
  } cases[] = {
      {"999999", true},       {"100000", true},         {"0999999", true},
      {"00100000", true},     {kLowestKey, true},       {"0" + kLowestKey, false},
      {"099999", false},      {"1000000", false},       {"000000", false},
      {"0000000", false},     {"", false},              {"0", false},
      {"99999a", false},      {" 99999", false},        {"-1", false},
      {"999999-0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBoardRootKey(c.root), c.board_key) << c.root;
}

// Both failures are a StoreFailure, told apart by message. An exception of another type isn't
// caught here and fails the test.
TEST(ThreadKeysTest, NoRootKeyLeftOrAKeyNotTheBoardsIsTheServersFailure) {
  struct Case {
    const char* label;
    std::string smallest;
    const char* message;
  } cases[] = {
      {"below the lowest", kLowestKey, "The board has no thread numbers left."},
      {"below the lowest, with replies", kLowestKey + "-0", "The board has no thread numbers left."},
      {"letters", "abcdef", "The board could not number the new thread."},
      {"too short", "99999", "The board could not number the new thread."},
      {"leading zeros, five digits", "000123", "The board could not number the new thread."},
      {"a dash within the head", "9999-1", "The board could not number the new thread."},
      {"empty", "", "The board could not number the new thread."},
  };
  for (const Case& c : cases) {
    try {
      NextRootKey(c.smallest);
      ADD_FAILURE() << c.label << ": gave a key";
    } catch (const StoreFailure& e) {
      EXPECT_STREQ(e.what(), c.message) << c.label;
    }
  }
}

// The count is appended as it stands, without padding, so the tenth and later replies get longer
// keys.
TEST(ThreadKeysTest, ReplyKeyAppendsTheParentsReplyCount) {
  EXPECT_EQ(ReplyKey("999999", 0), "999999-0");
  EXPECT_EQ(ReplyKey("999999-0", 0), "999999-0-0");
  EXPECT_EQ(ReplyKey("999999-2", 10), "999999-2-10");
  EXPECT_EQ(ReplyKey("0999999", 3), "0999999-3");
}

}  // namespace
}  // namespace vorel::store
