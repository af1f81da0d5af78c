// How `vorel moderator add` and `vorel moderator password` take a new
// password: from a file named by --password-file (its first line), from a
// terminal (asked for twice, not shown), or else from standard input (its
// first line); held to the shortest length a password may have. Used by the
// main thread; throws OperatorError.
#pragma once

#include <string>

namespace vorel::operators {

// `file` empty: the terminal or standard input.
std::string ReadNewPassword(const std::string& file);

// Throws OperatorError for a password shorter than the least length.
void RequireGoodPassword(const std::string& password);

}  // namespace vorel::operators
