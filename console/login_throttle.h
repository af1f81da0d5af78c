// How many wrong passwords the console takes: at most 5 a minute from one
// client address and 5 a minute for one account; past either, a login is
// refused (429) without its password being tried until the oldest failure
// is a minute old. Kept in the process's memory. Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorel::console {

class LoginThrottle {
 public:
  static constexpr int kFailuresAllowed = 5;
  static constexpr std::int64_t kWindowSeconds = 60;

  // Whether a login from `address` to `account` may be tried at `now`
  // (seconds); when not, the seconds until it may.
  std::int64_t SecondsUntilAllowed(std::string_view address, std::string_view account,
                                   std::int64_t now);
  // A wrong password (or an unknown account) from `address` for `account`.
  void CountFailure(std::string_view address, std::string_view account, std::int64_t now);

 private:
  static constexpr std::size_t kKeysBeforeSweep = 4096;

  std::int64_t WaitOf(const std::string& key, std::int64_t now);

  std::mutex mu_;
  // "a:ADDRESS" and "n:NAME": the moments of their failures in the window.
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;  // guarded by mu_
};

}  // namespace vorel::console
