/*
 * Builds the moderation log's actor from the process's real user ID and the current clock time.
 */
#include "operators/shell_actor.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "base/clock.h"

namespace vorel::operators {

std::string ShellUser() {
  const uid_t uid = ::getuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 and a null result, so both are tested.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return std::string("shell:") + found->pw_name;
  }
  return "shell:" + std::to_string(uid);
}

store::Actor ShellActor(const std::string& who) { return {who, clock::UnixNow()}; }

}  // namespace vorel::operators
