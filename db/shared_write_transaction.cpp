#include "db/shared_write_transaction.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/board_tallies.h"
#include "db/connection.h"
#include "db/connection_pool.h"
#include "db/database_error.h"

namespace vorel::db {
namespace {

// Works one commit holds at most; more wait for the next. Bounds how long
// the first of them waits for its commit while more keep arriving.
constexpr std::size_t kMostWorksPerCommit = 256;

// One caller's work, on its stack until the call returns. The caller waits
// on its own mutex, so a batch's callers woken together don't queue for the
// group's.
class Job {
 public:
  enum class State { kWaiting, kLeads, kDone };

  explicit Job(const std::function<void(Connection&)>& work) : work(work) {}

  State Await() {
    std::unique_lock lock(mu_);
    woken_.wait(lock, [this] { return state_ != State::kWaiting; });
    return state_;
  }
  // The caller may return once told kDone: nothing touches the job after.
  void Tell(State state) {
    std::lock_guard lock(mu_);
    state_ = state;
    woken_.notify_one();
  }

  const std::function<void(Connection&)>& work;
  std::exception_ptr error;  // set by the batch that ran the work

 private:
  std::mutex mu_;
  std::condition_variable woken_;
  State state_ = State::kWaiting;  // guarded by mu_
};

// The writers of one database: at most one leads (runs a batch), the others
// queue and wait until their batch has committed or they are to lead.
struct WriterGroup {
  std::mutex mu;
  std::deque<Job*> queue;  // guarded by mu
  bool leading = false;    // guarded by mu
  // The last batch's connection, handed to the next leader while writes
  // follow each other: its cache of pages and statements stays warm, since
  // nothing else wrote meanwhile. Back to the pool once no write waits, or
  // when its upkeep is due. Used by the thread that leads.
  std::unique_ptr<Connection> connection;
};

WriterGroup& GroupFor(std::string_view connect_string) {
  // The pool outlives the groups, which may hold a connection of its.
  ConnectionPool::Instance();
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

// Moves the waiting jobs into `batch`, as many as it may still hold.
// REQUIRES: group.mu held.
void TakeWaiting(WriterGroup& group, std::vector<Job*>& batch) {
  while (!group.queue.empty() && batch.size() < kMostWorksPerCommit) {
    batch.push_back(group.queue.front());
    group.queue.pop_front();
  }
}

// Runs one job in a savepoint of its own; false when the engine gave up the
// whole transaction (the batch has failed and been rolled back).
bool RunJob(Connection& connection, Job& job, const std::vector<Job*>& batch) {
  try {
    // The savepoint goes out with the work's first statement, and its
    // release with what the connection sends next (the next work's first
    // statement, or the commit): a work of one statement costs a database
    // server one round trip.
    connection.driver().ExecWithNext("SAVEPOINT vorel_write");
    job.work(connection);
    connection.driver().ExecWithNext("RELEASE vorel_write");
    return true;
  } catch (...) {
    job.error = std::current_exception();
  }
  try {
    connection.Execute("ROLLBACK TO vorel_write");
    connection.Execute("RELEASE vorel_write");
    return true;
  } catch (...) {
    FailAll(batch, std::current_exception());
  }
  try {
    connection.RollbackTrans();
  } catch (...) {
  }
  return false;
}

// The error of a work the database gave up on (it waited its bound for a
// lock held elsewhere, or can't be reached), or null.
std::exception_ptr GaveUpOn(const Job& job) {
  if (!job.error) return nullptr;
  try {
    std::rethrow_exception(job.error);
  } catch (const DatabaseError& e) {
    if (e.kind() == DatabaseError::Kind::kUnavailable) return job.error;
  } catch (...) {
  }
  return nullptr;
}

// Runs the waiting jobs in one transaction on `connection` (opened first
// when there is none), and those that arrive while they run, then commits;
// `batch` ends up holding every job it ran. False when the transaction
// failed as a whole (nothing of it stored, and the connection is not to be
// used again). Never throws.
// REQUIRES: this thread leads the group, and `lock` holds its mu (it is let
// go while the jobs run and held again on return).
bool RunBatch(std::string_view connect_string, WriterGroup& group,
              std::unique_lock<std::mutex>& lock, std::unique_ptr<Connection>& connection,
              std::vector<Job*>& batch) {
  TakeWaiting(group, batch);
  lock.unlock();
  try {
    if (!connection) {
      connection = std::make_unique<Connection>();
      connection->Open(connect_string);
      // The engine's upkeep waits until the batch's callers have their answer.
      connection->driver().HoldUpkeep(true);
    }
    connection->BeginTrans();
  } catch (...) {
    FailAll(batch, std::current_exception());
    lock.lock();
    return false;
  }
  std::size_t ran = 0;
  std::exception_ptr gave_up;
  while (true) {
    for (; ran < batch.size() && !gave_up; ++ran) {
      if (!RunJob(*connection, *batch[ran], batch)) {
        lock.lock();
        return false;
      }
      gave_up = GaveUpOn(*batch[ran]);
    }
    // Works that came meanwhile go into this commit too.
    lock.lock();
    TakeWaiting(group, batch);
    // Those behind a work the database gave up on would each wait as long
    // again, one after another, far past its bound: they are told the same
    // at once, and what ran before is committed.
    if (gave_up) {
      for (; ran < batch.size(); ++ran) batch[ran]->error = gave_up;
    }
    if (ran == batch.size()) break;
    lock.unlock();
  }
  lock.unlock();
  bool committed = true;
  const auto commit_began = std::chrono::steady_clock::now();
  try {
    connection->CommitTrans();
  } catch (...) {
    FailAll(batch, std::current_exception());
    committed = false;
  }
  tallies::kCommits.Add({});
  tallies::kSavesPerCommit.Observe({}, static_cast<double>(batch.size()));
  tallies::kCommitSeconds.Observe({}, tallies::SecondsSince(commit_began));
  lock.lock();
  return committed;
}

// Does the writer's upkeep that its commits held back and gives the
// connection back to the pool. Never throws.
void LetGoOfWriter(std::unique_ptr<Connection>& connection) {
  if (!connection) return;
  if (connection->IsOpen()) {
    DriverConnection& engine = connection->driver();
    engine.RunDueUpkeep();
    engine.HoldUpkeep(false);
  }
  connection.reset();
}

}  // namespace

void RunInSharedWriteTransaction(std::string_view connect_string,
                                 const std::function<void(Connection&)>& work) {
  const auto arrived = std::chrono::steady_clock::now();
  WriterGroup& group = GroupFor(connect_string);
  Job job(work);
  std::unique_lock lock(group.mu);
  group.queue.push_back(&job);
  bool leads = !group.leading;
  if (leads) {
    group.leading = true;
  } else {
    lock.unlock();
    leads = job.Await() == Job::State::kLeads;
    if (leads) lock.lock();
  }
  if (leads) {
    std::unique_ptr<Connection> connection = std::move(group.connection);
    std::vector<Job*> batch;
    const bool committed = RunBatch(connect_string, group, lock, connection, batch);
    // The first that waits leads the next batch, and is woken first.
    Job* next = group.queue.empty() ? nullptr : group.queue.front();
    group.leading = next != nullptr;
    if (next != nullptr && committed && !connection->driver().UpkeepDue()) {
      group.connection = std::move(connection);
    }
    lock.unlock();
    if (next != nullptr) next->Tell(Job::State::kLeads);
    for (Job* done : batch) {
      if (done != &job) done->Tell(Job::State::kDone);
    }
    LetGoOfWriter(connection);  // unless the next batch took it
  }
  tallies::kCommitWaitSeconds.Observe({}, tallies::SecondsSince(arrived));
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace vorel::db
