// Text that visitors typed, made fit to print on one line of the operator's
// terminal: line breaks, tabs and other control characters (which could
// also drive the terminal) become spaces. Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::operators {

std::string OnOneLine(std::string_view text);

}  // namespace vorel::operators
