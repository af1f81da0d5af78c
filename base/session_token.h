// The moderators' session tokens: 256 random bits as 64 hex digits for the
// cookie, the hash the board keeps in its place (so a copy of the database
// opens no session), and the form token derived from a session's token
// that every action of that session must carry. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace vorel::session_tokens {

// A new token from the system's random source.
std::string NewToken();

// The hash kept for `token` (BLAKE2b, 64 hex digits).
std::string TokenHash(std::string_view token);

// The form token of the session whose token is `token` (a keyed hash:
// known only to whoever holds the token).
std::string FormToken(std::string_view token);

// Whether two texts are equal, in a time that does not depend on where
// they differ.
bool SameSecret(std::string_view a, std::string_view b);

// Makes libsodium ready; throws std::runtime_error when it cannot be.
void RequireSodium();

}  // namespace vorel::session_tokens
