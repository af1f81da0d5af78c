// The ways the store refuses or fails, thrown by its functions: a value it
// will not keep (the caller's mistake), and a failure of its own. `what()`
// is plain words the caller may show; `detail()` says more, for a log.
// The component turns them into page results (component/failure_translation.h);
// a database's own failures stay DatabaseError.
#pragma once

#include <stdexcept>
#include <string>

namespace vorel::store {

// A value the store will not keep (a ban of no address, a blank one).
class [[gnu::visibility("default")]] RefusedValue : public std::runtime_error {
 public:
  explicit RefusedValue(const std::string& message) : std::runtime_error(message) {}
};

// The board's search index is being built and cannot answer yet.
class [[gnu::visibility("default")]] SearchNotReady : public std::runtime_error {
 public:
  SearchNotReady() : std::runtime_error("search is being prepared") {}
};

// The store could not do what was asked, for a reason of its own and not
// the caller's (the table has no thread numbers left).
class [[gnu::visibility("default")]] StoreFailure : public std::runtime_error {
 public:
  StoreFailure(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

}  // namespace vorel::store
