/*
 * Builds, takes apart and checks the text keys that place entries in threads. SplitRootKey is the
 * one test of a board root key: NextRootKey counts down from the parts it returns, while
 * ThreadHead and KeyShapeFault use it to tell such keys from others. The reply functions work on
 * the "-" separators alone, so they accept a key with any root. Nothing here reads the table, so
 * numbers and smallest keys come from the caller.
 */
#include "store/thread_keys.h"

#include "base/whole_number.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

constexpr std::size_t kHeadLength = 6;
// Going lower would give a number with a leading zero, which SplitRootKey would count among the
// zeros.
constexpr std::int64_t kLowestNumber = 100000;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A board root key taken apart: its leading zeros and its six-digit number.
struct RootKeyParts {
  std::size_t zeros = 0;
  std::int64_t number = 0;
};

std::optional<RootKeyParts> SplitRootKey(std::string_view root) {
  const std::size_t zeros = root.find_first_not_of('0');
  // The npos test must come first: for "00000" the subtraction would wrap round to 6 and pass as a
  // length.
  if (zeros == std::string_view::npos || root.size() - zeros != kHeadLength ||
      root.size() > kLongestRootKey) {
    return std::nullopt;
  }
  // Six digits, the first not a zero: 100000 to 999999.
  const std::optional<std::int64_t> number = ParseWholeNumber(root.substr(zeros));
  if (!number) return std::nullopt;
  return RootKeyParts{zeros, *number};
}

std::string_view RootOf(std::string_view order1) { return order1.substr(0, order1.find('-')); }

// The first six characters, whole UTF-8 characters.
std::string FirstSixCharacters(std::string_view order1) {
  // Stops at the byte that starts a seventh character, so the sixth keeps all its continuation
  // bytes; a shorter key is returned whole.
  std::size_t end = 0;
  std::size_t characters = 0;
  for (; end < order1.size(); ++end) {
    const bool starts_character = (static_cast<unsigned char>(order1[end]) & 0xC0) != 0x80;
    if (!starts_character) continue;
    if (characters == kHeadLength) break;
    ++characters;
  }
  return std::string(order1.substr(0, end));
}

}  // namespace

bool IsBoardRootKey(std::string_view root) { return SplitRootKey(root).has_value(); }

std::string ThreadHead(std::string_view order1) {
  const std::string_view root = RootOf(order1);
  // Six characters would not do here: "0999999" and "0999998" both begin with "099999".
  if (root.starts_with('0') && IsBoardRootKey(root)) return std::string(root);
  return FirstSixCharacters(order1);
}

std::string NextRootKey(const std::optional<std::string>& smallest_board_key) {
  if (!smallest_board_key) return std::string(kFirstRootKey);
  const std::optional<RootKeyParts> parts = SplitRootKey(RootOf(*smallest_board_key));
  if (!parts) {
    throw StoreFailure("The board could not number the new thread.",
                       "the smallest thread key " + *smallest_board_key + " is not the board's");
  }
  if (parts->number > kLowestNumber) {
    return std::string(parts->zeros, '0') + std::to_string(parts->number - 1);
  }
  // With 25 zeros the next key has 26 + 6 = 32 characters and still fits; with 26 it would have
  // 33.
  if (parts->zeros + 1 + kHeadLength > kLongestRootKey) {
    throw StoreFailure("The board has no thread numbers left.",
                       "the smallest root key is " + std::string(RootOf(*smallest_board_key)));
  }
  // "0100000" is followed by "00999999", which sorts below it because its second character is "0",
  // not "1".
  return std::string(parts->zeros + 1, '0') + std::string(kFirstRootKey);
}

std::string ReplyKey(std::string_view parent_order1, std::int64_t parent_replies) {
  std::string key(parent_order1);
  key += '-';
  key += std::to_string(parent_replies);
  return key;
}

std::string_view ParentKey(std::string_view order1) {
  // "999999-2-0" gives "999999-2", a view into the caller's text that must not outlive it.
  const std::size_t last = order1.rfind('-');
  return last == std::string_view::npos ? std::string_view() : order1.substr(0, last);
}

std::int64_t KeyDepth(std::string_view order1) {
  std::int64_t dashes = 0;
  for (char c : order1) dashes += c == '-' ? 1 : 0;
  return dashes;
}

std::optional<std::string> KeyShapeFault(std::string_view order1) {
  const std::size_t last = order1.rfind('-');
  if (last == std::string_view::npos) {
    // Six digits pass even with a leading zero, as in "012345", which is no board root key.
    if ((order1.size() != kHeadLength || !AllDigits(order1)) && !IsBoardRootKey(order1)) {
      return "a thread's key is not six digits";
    }
    return std::nullopt;
  }
  const std::string_view number = order1.substr(last + 1);
  // "0" is a good number, "01" and an empty one are not; the parts before the last "-" are not
  // looked at.
  if (!AllDigits(number) || (number.size() > 1 && number[0] == '0')) {
    return "the reply's number is not a plain number";
  }
  return std::nullopt;
}

}  // namespace vorel::store
