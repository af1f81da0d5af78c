// The thread keys of new entries. A thread's root key counts down, each new
// one below every earlier one in text order, so the newest thread sorts
// first: six digits from "999999" to "100000", then the same six digits
// after one leading zero ("0999999" to "0100000"), then after two, and so on
// up to kLongestRootKey characters. A reply's key is its parent's key, "-"
// and the parent's count of replies so far. What a key the board holds must
// be, alike for `vorel check` and an import. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::store {

inline constexpr std::string_view kFirstRootKey = "999999";
inline constexpr std::size_t kLongestRootKey = 32;

// Whether `root` (a key without "-" and its replies' numbers) is a root key
// the board hands out: up to kLongestRootKey - 6 zeros, then six digits from
// 100000 to 999999.
bool IsBoardRootKey(std::string_view root);

// A key's thread head, the same for every entry of a thread: for a key
// whose root (the part before the first "-") is a board root key with
// leading zeros, that root; for any other key (the six-digit ones and
// whatever other tools wrote) its first six characters, whole UTF-8
// characters.
std::string ThreadHead(std::string_view order1);

// The root key of a new thread, from the table's smallest ORDER1 (in text
// order) whose root is a board root key, nullopt when there is none: the
// same number of zeros and its six digits minus one, or, from 100000, one
// zero more and "999999". Throws StoreFailure when the longest keys are used
// up too.
std::string NextRootKey(const std::optional<std::string>& smallest_board_key);

// The key of the reply that takes number `parent_replies` under its parent.
std::string ReplyKey(std::string_view parent_order1, std::int64_t parent_replies);

// The key a reply answers: its own less the last "-N"; empty for a root key.
std::string_view ParentKey(std::string_view order1);

// The depth a key gives its entry (ORDER2): the number of "-" in it.
std::int64_t KeyDepth(std::string_view order1);

// What is wrong with the shape of a key, seen apart from the others: a
// root key (no "-") that is neither six digits nor a board root key, or a
// reply whose last part is not a plain number (digits, no leading zero);
// nullopt for a good one. Whether a reply's parent is there is the
// caller's to see.
std::optional<std::string> KeyShapeFault(std::string_view order1);

}  // namespace vorel::store
