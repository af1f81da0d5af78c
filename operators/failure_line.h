// Standard error, for the line that says why `vorel` or a command of it
// failed; on systemd's journal stream the line carries the error priority.
// Used by the main thread.
#pragma once

#include <ostream>

namespace vorel::operators {

std::ostream& Failure();

}  // namespace vorel::operators
