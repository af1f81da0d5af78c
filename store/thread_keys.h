// The thread keys of new entries. A thread's root key is six digits and
// counts down from "999999", each new one below every earlier one, so the
// newest thread sorts first; a reply's key is its parent's key, "-" and the
// parent's count of replies so far. What a key the board holds must be,
// alike for `vorel check` and an import. Pure functions.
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

// The key a reply answers: its own less the last "-N"; empty for a root key.
std::string_view ParentKey(std::string_view order1);

// The depth a key gives its entry (ORDER2): the number of "-" in it.
std::int64_t KeyDepth(std::string_view order1);

// What is wrong with the shape of a key, seen apart from the others: a
// root key (no "-") that is not six digits, or a reply whose last part is
// not a plain number (digits, no leading zero); nullopt for a good one.
// Whether a reply's parent is there is the caller's to see.
std::optional<std::string> KeyShapeFault(std::string_view order1);

}  // namespace vorel::store
