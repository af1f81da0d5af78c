#include "db/connection_pool.h"

#include "db/database_error.h"

namespace vorel::db {

ConnectionPool& ConnectionPool::Instance() {
  // Let go when the process ends, closing the idle connections: the last
  // connection to a database writes its log back into the file and removes it.
  static ConnectionPool pool;
  return pool;
}

std::unique_ptr<DriverConnection> ConnectionPool::Acquire(
    const std::string& location, const std::function<std::unique_ptr<DriverConnection>()>& open) {
  for (;;) {
    std::unique_ptr<DriverConnection> warm;
    {
      std::lock_guard lock(mu_);
      auto it = idle_.find(location);
      if (it == idle_.end() || it->second.empty()) break;
      warm = std::move(it->second.back());
      it->second.pop_back();
    }
    // One lost while idle is found out before anything is sent on it. Out
    // of the lock, as is closing it: a server's connection is looked at by
    // a call into the kernel, and every page view takes a connection here.
    if (warm->IsUsable()) return warm;
  }
  return open();
}

void ConnectionPool::Release(std::unique_ptr<DriverConnection> connection) {
  if (!connection || !connection->IsUsable()) return;
  if (connection->InTransaction()) {
    try {
      connection->Rollback();
    } catch (const DatabaseError&) {
      return;  // closed on the way out
    }
    if (connection->InTransaction()) return;
  }
  std::unique_ptr<DriverConnection> surplus;
  std::lock_guard lock(mu_);
  auto& idle = idle_[connection->location()];
  if (idle.size() >= kMaxIdlePerLocation) {
    surplus = std::move(connection);  // closed after the lock is let go
    return;
  }
  idle.push_back(std::move(connection));
}

void ConnectionPool::CloseIdle() {
  std::map<std::string, std::vector<std::unique_ptr<DriverConnection>>> closing;
  {
    std::lock_guard lock(mu_);
    closing.swap(idle_);
  }
}

std::size_t ConnectionPool::IdleCount(const std::string& location) {
  std::lock_guard lock(mu_);
  auto it = idle_.find(location);
  return it == idle_.end() ? 0 : it->second.size();
}

std::size_t ConnectionPool::IdleTotal() {
  std::lock_guard lock(mu_);
  std::size_t total = 0;
  for (const auto& [location, idle] : idle_) total += idle.size();
  return total;
}

}  // namespace vorel::db
