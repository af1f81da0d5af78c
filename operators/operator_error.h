// The errors of the operator's commands: OperatorError for a refusal or a
// failure the operator can act on (its what() is the one line the command
// prints), ImportError for a bad line of an import file, with its number.
// Plain exception types; safe to copy.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorel::operators {

class OperatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ImportError : public OperatorError {
 public:
  ImportError(std::int64_t line, const std::string& message)
      : OperatorError("line " + std::to_string(line) + ": " + message), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

}  // namespace vorel::operators
