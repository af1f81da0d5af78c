// Stopping long work cleanly on Ctrl-C: while an InterruptCatcher lives,
// SIGINT and SIGTERM set a flag instead of ending the process (and cut a
// blocking read short); the work calls StopRequest::Check between steps,
// which throws Stopped, and undoes what it began on the way out. The flag is
// signal-safe; Check may be called from any thread.
#pragma once

#include <atomic>
#include <stdexcept>

namespace vorel::operators {

class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("stopped") {}
};

class StopRequest {
 public:
  StopRequest() = default;  // never asks to stop
  explicit StopRequest(const std::atomic<bool>* flag) : flag_(flag) {}

  bool requested() const { return flag_ != nullptr && flag_->load(std::memory_order_relaxed); }
  // Throws Stopped once the stop was asked for.
  void Check() const {
    if (requested()) throw Stopped();
  }

 private:
  const std::atomic<bool>* flag_ = nullptr;
};

// One at a time per process; the handlers it replaced come back when it goes.
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

  StopRequest request() const;
};

}  // namespace vorel::operators
