// The ways a page method fails, thrown by the component and the layers
// under it and translated once, at the dispatch boundary, into a result code
// the host turns into 400, 500 or 503. `what()` is shown to the visitor: plain
// words, no statements, paths or internals; `detail()` goes to the log.
#pragma once

#include <stdexcept>
#include <string>

namespace vorel {

// The request carried something the page can't take (a visitor's mistake).
class [[gnu::visibility("default")]] BadInputError : public std::runtime_error{
  public : explicit BadInputError(const std::string& message) : std::runtime_error(message){}
};

// The page could not be made for a reason of the server's own.
class [[gnu::visibility("default")]] PageFailure : public std::runtime_error {
 public:
  PageFailure(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

// The page can't be made for now, for a reason that may pass (a database
// that does not answer); the host answers 503 and asks to try again later.
class [[gnu::visibility("default")]] PageUnavailable : public PageFailure {
 public:
  using PageFailure::PageFailure;
};

}  // namespace vorel
