#include "console/login_throttle.h"

#include <algorithm>

namespace vorel::console {

std::int64_t LoginThrottle::WaitOf(const std::string& key, std::int64_t now) {
  const auto found = failures_.find(key);
  if (found == failures_.end()) return 0;
  std::deque<std::int64_t>& moments = found->second;
  while (!moments.empty() && moments.front() <= now - kWindowSeconds) moments.pop_front();
  if (moments.empty()) {
    failures_.erase(found);
    return 0;
  }
  if (static_cast<int>(moments.size()) < kFailuresAllowed) return 0;
  return moments.front() + kWindowSeconds - now;
}

std::int64_t LoginThrottle::SecondsUntilAllowed(std::string_view address, std::string_view account,
                                                std::int64_t now) {
  std::lock_guard lock(mu_);
  return std::max(WaitOf("a:" + std::string(address), now),
                  WaitOf("n:" + std::string(account), now));
}

void LoginThrottle::CountFailure(std::string_view address, std::string_view account,
                                 std::int64_t now) {
  std::lock_guard lock(mu_);
  // Moments older than the window go at the next look at their key; when
  // many keys came (names tried that are nobody's), those all past it go.
  if (failures_.size() >= kKeysBeforeSweep) {
    std::erase_if(failures_, [now](const auto& entry) {
      return entry.second.empty() || entry.second.back() <= now - kWindowSeconds;
    });
  }
  failures_["a:" + std::string(address)].push_back(now);
  failures_["n:" + std::string(account)].push_back(now);
}

}  // namespace vorel::console
