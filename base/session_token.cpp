/*
 * Makes tokens and their hashes with libsodium, all written as hex; what draws or hashes calls
 * RequireSodium first.
 */
#include "base/session_token.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace vorel::session_tokens {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  // One place more than the digits, for the zero byte sodium_bin2hex writes: 32 bytes need 65, and
  // 64 remain after pop_back.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::string Hash(std::string_view text, std::string_view key) {
  RequireSodium();
  std::array<unsigned char, 32> out{};
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
  return Hex(out.data(), out.size());
}

}  // namespace

void RequireSodium() {
  // Runs once even when threads race here; a failure is remembered, and later calls throw too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

std::string NewToken() {
  RequireSodium();
  std::array<unsigned char, kTokenBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return Hex(bytes.data(), bytes.size());
}

// An empty key makes the hash unkeyed.
std::string TokenHash(std::string_view token) { return Hash(token, {}); }

// The token is the key; its 64 digits are the longest key BLAKE2b takes.
std::string FormToken(std::string_view token) { return Hash("form", token); }

bool SameSecret(std::string_view a, std::string_view b) {
  // Sizes must match first, as sodium_memcmp reads the same number of bytes from both.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vorel::session_tokens
