// Moderators' passwords as the board keeps them: an Argon2id hash in
// libsodium's string form ("$argon2id$v=19$m=...", salt included) at its
// interactive limits, and the check of a password against one. Thread-safe;
// each call takes about a tenth of a second of one core and 64 MiB.
#pragma once

#include <string>
#include <string_view>

namespace vorel::passwords {

// The shortest password a moderator may have, in characters (code points).
inline constexpr std::size_t kMinimumLength = 10;

// The hash of `password`, with a salt of its own. Throws std::runtime_error
// when the library cannot have the memory.
std::string HashPassword(std::string_view password);

// Whether `password` is the one `hash` was made from (false for a hash
// that is no Argon2id hash).
bool PasswordMatches(std::string_view password, const std::string& hash);

}  // namespace vorel::passwords
