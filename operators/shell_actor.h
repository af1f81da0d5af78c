// Who a command acts as, for the moderation log: "shell:" and the name of
// the system user running it (its number when it has no name), at the
// moment asked. Used by the main thread.
#pragma once

#include <string>

#include "store/moderation_log.h"

namespace vorel::operators {

// "shell:root".
std::string ShellUser();

// The command's actor at this moment; `who` must outlive its use.
store::Actor ShellActor(const std::string& who);

}  // namespace vorel::operators
