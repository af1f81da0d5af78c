// The thread keys of new entries. A thread's root key is six digits and
// counts down from "999999", each new one below every earlier one, so the
// newest thread sorts first; a reply's key is its parent's key, "-" and the
// parent's count of replies so far. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::store {

inline constexpr std::string_view kFirstRootKey = "999999";
inline constexpr std::int64_t kLowestRootKey = 100000;

// A key's thread head: its first six characters (whole UTF-8 characters;
// the board's own keys are digits), the same for every entry of a thread.
std::string ThreadHead(std::string_view order1);

// The root key after the table's smallest ORDER1 (nullopt: the table is
// empty): its first six characters as a number, minus one. Throws
// StoreFailure when that would go below kLowestRootKey, or when those six
// characters are not digits.
std::string NextRootKey(const std::optional<std::string>& smallest_order1);

// The key of the reply that takes number `parent_replies` under its parent.
std::string ReplyKey(std::string_view parent_order1, std::int64_t parent_replies);

}  // namespace vorel::store
