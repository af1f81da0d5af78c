// A few threads of the server's own for the pages that write: a save waits
// for its commit to reach the disk, and a worker that handed it here goes on
// serving its other connections meanwhile. Jobs run in the order they came;
// beyond a bounded queue of waiting jobs, more are refused. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorel::http {

class WritePool {
 public:
  // REQUIRES: threads >= 1.
  WritePool(int threads, std::size_t max_waiting);
  ~WritePool();  // as Finish()
  WritePool(const WritePool&) = delete;
  WritePool& operator=(const WritePool&) = delete;

  // Queues `job` for the next free thread; false, and nothing queued, when
  // `max_waiting` jobs wait for a thread already or the pool has finished.
  bool TrySubmit(std::function<void()> job);

  // Takes no more jobs, runs those waiting, and returns when the threads
  // have ended. A job must not call it.
  void Finish();

 private:
  void Run();

  const std::size_t max_waiting_;  // constant after construction

  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;  // guarded by mu_
  bool finishing_ = false;                     // guarded by mu_

  std::mutex join_mu_;
  std::vector<std::thread> threads_;  // guarded by join_mu_
};

}  // namespace vorel::http
