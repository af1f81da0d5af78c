#include "store/thread_keys.h"

#include "base/whole_number.h"
#include "store/store_errors.h"

namespace vorel::store {
namespace {

constexpr std::size_t kHeadLength = 6;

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

}  // namespace vorel::store
