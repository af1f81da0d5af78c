#include "operators/stop_request.h"

#include <signal.h>

namespace vorel::operators {
namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct sigaction previous_int;
struct sigaction previous_term;

extern "C" void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

// No SA_RESTART: a read blocked on a pipe or terminal returns, and the
// reader then sees the stop.
InterruptCatcher::InterruptCatcher() {
  interrupted.store(false);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

InterruptCatcher::~InterruptCatcher() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

StopRequest InterruptCatcher::request() const { return StopRequest(&interrupted); }

}  // namespace vorel::operators
