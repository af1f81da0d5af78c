/*
 * Makes and checks password hashes with libsodium, which is made ready at the start of either
 * call.
 */
#include "base/password_hash.h"

#include <sodium.h>

#include <stdexcept>

#include "base/session_token.h"

namespace vorel::passwords {

std::string HashPassword(std::string_view password) {
  session_tokens::RequireSodium();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory for the password's hash");
  }
  // The library ends its text with a zero byte inside the buffer, and the string stops there.
  return hash;
}

bool PasswordMatches(std::string_view password, const std::string& hash) {
  session_tokens::RequireSodium();
  // The verifier also takes Argon2i strings; this test keeps them out.
  if (!hash.starts_with("$argon2id$")) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace vorel::passwords
