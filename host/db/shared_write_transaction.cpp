#include "host/db/shared_write_transaction.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/db/connection.h"

namespace vorel::db {
namespace {

struct Job {
  const std::function<void(Connection&)>* work = nullptr;
  std::exception_ptr error;
  bool done = false;
};

// The writers of one database: at most one leads (runs a batch), the others
// queue and wait for the batch that holds their job.
struct WriterGroup {
  std::mutex mu;
  std::condition_variable finished;
  std::deque<Job*> queue;  // guarded by mu
  bool leading = false;    // guarded by mu
};

WriterGroup& GroupFor(std::string_view connect_string) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<WriterGroup>, std::less<>> groups;
  std::lock_guard lock(mu);
  auto it = groups.find(connect_string);
  if (it == groups.end()) {
    it = groups.emplace(std::string(connect_string), std::make_unique<WriterGroup>()).first;
  }
  return *it->second;
}

void FailAll(const std::vector<Job*>& batch, const std::exception_ptr& error) {
  for (Job* job : batch) {
    if (!job->error) job->error = error;
  }
}

// Runs every job of the batch in one transaction; never throws.
void RunBatch(std::string_view connect_string, const std::vector<Job*>& batch) {
  Connection connection;
  try {
    connection.Open(connect_string);
    connection.BeginTrans();
  } catch (...) {
    FailAll(batch, std::current_exception());
    return;
  }
  for (Job* job : batch) {
    try {
      connection.Execute("SAVEPOINT vorel_write");
      (*job->work)(connection);
      connection.Execute("RELEASE vorel_write");
    } catch (...) {
      job->error = std::current_exception();
      try {
        connection.Execute("ROLLBACK TO vorel_write");
        connection.Execute("RELEASE vorel_write");
      } catch (...) {
        // The engine gave up the whole transaction: nothing of the batch stays.
        FailAll(batch, std::current_exception());
        try {
          connection.RollbackTrans();
        } catch (...) {
        }
        return;
      }
    }
  }
  try {
    connection.CommitTrans();
  } catch (...) {
    FailAll(batch, std::current_exception());
  }
}

}  // namespace

void RunInSharedWriteTransaction(std::string_view connect_string,
                                 const std::function<void(Connection&)>& work) {
  WriterGroup& group = GroupFor(connect_string);
  Job job;
  job.work = &work;
  std::unique_lock lock(group.mu);
  group.queue.push_back(&job);
  while (!job.done) {
    if (group.leading) {
      group.finished.wait(lock);
      continue;
    }
    group.leading = true;
    std::vector<Job*> batch(group.queue.begin(), group.queue.end());
    group.queue.clear();
    lock.unlock();
    RunBatch(connect_string, batch);
    lock.lock();
    for (Job* done : batch) done->done = true;
    group.leading = false;
    group.finished.notify_all();
  }
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace vorel::db
