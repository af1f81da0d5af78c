/*
 * Runs queued jobs on a fixed set of threads. TrySubmit appends to waiting_, Run takes the oldest
 * job, and Finish sets finishing_ and joins the threads once the queue is drained. The threads
 * have their own join_mu_, so workers can still take mu_ while Finish waits for them.
 */
#include "http/write_pool.h"

#include <utility>

#include "http/request_tallies.h"

namespace vorel::http {

WritePool::WritePool(int threads, std::size_t max_waiting) : max_waiting_(max_waiting) {
  std::lock_guard lock(join_mu_);
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WritePool::~WritePool() { Finish(); }

bool WritePool::TrySubmit(std::function<void()> job) {
  {
    std::lock_guard lock(mu_);
    if (finishing_ || waiting_.size() >= max_waiting_) return false;
    waiting_.push_back(std::move(job));
  }
  kWritesWaiting.Add({}, 1);
  wake_.notify_one();
  return true;
}

void WritePool::Finish() {
  {
    std::lock_guard lock(mu_);
    finishing_ = true;
  }
  wake_.notify_all();
  std::lock_guard lock(join_mu_);
  for (std::thread& thread : threads_) thread.join();
  // Emptied so that a later Finish, such as the destructor's, joins nothing twice.
  threads_.clear();
}

void WritePool::Run() {
  std::unique_lock lock(mu_);
  while (true) {
    wake_.wait(lock, [this] { return finishing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // finishing, and nothing left to run
    std::function<void()> job = std::move(waiting_.front());
    waiting_.pop_front();
    // Unlocked while the job runs, so others can submit and take jobs.
    lock.unlock();
    kWritesWaiting.Add({}, -1);
    job();
    job = nullptr;  // lets go of what it holds before waiting again
    lock.lock();
  }
}

}  // namespace vorel::http
