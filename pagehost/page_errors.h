// The ways a page method fails, thrown by the component and the layers
// under it and translated once, at the dispatch boundary, into a result code
// the host turns into 400, 403, 429, 500 or 503. `what()` is shown to the
// visitor: plain words, no statements, paths or internals; `detail()` goes
// to the log.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorel {

// The request carried something the page can't take (a visitor's mistake).
class [[gnu::visibility("default")]] BadInputError : public std::runtime_error{
  public : explicit BadInputError(const std::string& message) : std::runtime_error(message){}
};

// The request names something the board does not hold (an entry that is
// not there, a page turned off); the host answers 404.
class [[gnu::visibility("default")]] NotFoundError : public std::runtime_error {
 public:
  explicit NotFoundError(const std::string& message) : std::runtime_error(message) {}
};

// The board refuses this visitor the page (a ban, a form posted from
// another site).
class [[gnu::visibility("default")]] ForbiddenError : public std::runtime_error {
 public:
  ForbiddenError(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

// The visitor has asked too often; they may try again after
// `retry_after_seconds`.
class [[gnu::visibility("default")]] TooManyRequestsError : public std::runtime_error {
 public:
  TooManyRequestsError(const std::string& message, std::string detail,
                       std::int64_t retry_after_seconds)
      : std::runtime_error(message),
        detail_(std::move(detail)),
        retry_after_seconds_(retry_after_seconds) {}
  const std::string& detail() const { return detail_; }
  std::int64_t retry_after_seconds() const { return retry_after_seconds_; }

 private:
  std::string detail_;
  std::int64_t retry_after_seconds_;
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
