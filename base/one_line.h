// Text put on one line of the operator's terminal or of a log: what would
// end the line (and, in text visitors typed, what could drive the terminal)
// gives way to spaces. Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel {

enum class OneLine {
  // A library's message: a line feed and the blanks after it become one
  // space; nothing else changes.
  kMessage,
  // Text visitors typed: each control character (C0, DEL and C1) becomes a
  // space of its own.
  kTypedText,
};

std::string OnOneLine(std::string_view text, OneLine form);

}  // namespace vorel
