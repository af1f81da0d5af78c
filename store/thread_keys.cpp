#include "store/thread_keys.h"

#include "base/whole_number.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

constexpr std::size_t kHeadLength = 6;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string ThreadHead(std::string_view order1) {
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

std::string NextRootKey(const std::optional<std::string>& smallest_order1) {
  if (!smallest_order1) return std::string(kFirstRootKey);
  const std::string head = ThreadHead(*smallest_order1);
  const std::optional<std::int64_t> number =
      head.size() == kHeadLength ? ParseWholeNumber(head) : std::nullopt;
  if (!number) {
    throw StoreFailure("The board could not number the new thread.",
                       "the smallest ORDER1 does not begin with six digits");
  }
  if (*number - 1 < kLowestRootKey) {
    throw StoreFailure("The board has no thread numbers left.",
                       "the smallest root key is " + std::string(head));
  }
  return std::to_string(*number - 1);
}

std::string ReplyKey(std::string_view parent_order1, std::int64_t parent_replies) {
  std::string key(parent_order1);
  key += '-';
  key += std::to_string(parent_replies);
  return key;
}

std::string_view ParentKey(std::string_view order1) {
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
    if (order1.size() != kHeadLength || !AllDigits(order1)) {
      return "a thread's key is not six digits";
    }
    return std::nullopt;
  }
  const std::string_view number = order1.substr(last + 1);
  if (!AllDigits(number) || (number.size() > 1 && number[0] == '0')) {
    return "the reply's number is not a plain number";
  }
  return std::nullopt;
}

}  // namespace vorel::store
