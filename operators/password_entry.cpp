/*
 * Takes a password from one source, strips its line end and returns it only once the length check
 * has passed. A named file wins over the terminal, and input that is no terminal is read without a
 * prompt. Prompts go to standard error, so standard output carries none of them.
 */
#include "operators/password_entry.h"

#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "base/password_hash.h"
#include "operators/operator_error.h"

namespace vorel::operators {
namespace {

// getline has already dropped the '\n'; this matters for a file with CRLF ends, where "word\r"
// becomes "word". Spaces are kept as part of the password.
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// One line from the terminal, not shown as typed.
std::string AskUnseen(const char* prompt) {
  std::cerr << prompt << std::flush;
  termios before{};
  const bool terminal = ::tcgetattr(STDIN_FILENO, &before) == 0;
  if (terminal) {
    termios quiet = before;
    // Only the echo goes, so backspace still edits the line; `before` keeps the settings to put
    // back.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  std::cerr << "\n";
  return WithoutLineEnd(line);
}

std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  // Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): "é" is C3 A9
  // and counts once.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

void RequireGoodPassword(const std::string& password) {
  if (Characters(password) < passwords::kMinimumLength) {
    throw OperatorError("a password has at least " + std::to_string(passwords::kMinimumLength) +
                        " characters");
  }
}

std::string ReadNewPassword(const std::string& file) {
  std::string password;
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) throw OperatorError("cannot read the password file " + file);
    std::getline(in, password);
    password = WithoutLineEnd(password);
  } else if (::isatty(STDIN_FILENO)) {
    password = AskUnseen("New password: ");
    if (AskUnseen("The same again: ") != password) {
      throw OperatorError("the two passwords differ; nothing was changed");
    }
  } else {
    std::getline(std::cin, password);
    password = WithoutLineEnd(password);
  }
  RequireGoodPassword(password);
  return password;
}

}  // namespace vorel::operators
