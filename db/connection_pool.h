// The process's idle engine connections, filed by location (engine and
// file), so a page reuses a warm connection with its prepared statements
// instead of opening the file again. One pool per process, beneath
// Connection::Open and Close; it closes what it holds when the process ends
// (REQUIRES: no connection is out of the pool by then). Thread-safe.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/driver.h"

namespace vorel::db {

// Idle connections kept per location; more are closed when given back.
inline constexpr std::size_t kMaxIdlePerLocation = 32;

class ConnectionPool {
 public:
  static ConnectionPool& Instance();

  // An idle connection filed under `location` that is still usable, or a
  // new one from `open`.
  std::unique_ptr<DriverConnection> Acquire(
      const std::string& location, const std::function<std::unique_ptr<DriverConnection>()>& open);
  // Takes a connection back; a transaction it still has open is rolled back
  // first, and a connection that can't be rolled back, or is lost, is
  // closed instead.
  void Release(std::unique_ptr<DriverConnection> connection);
  // Closes every idle connection (tests, before they remove their files).
  void CloseIdle();
  std::size_t IdleCount(const std::string& location);
  // Idle connections of every location.
  std::size_t IdleTotal();

 private:
  std::mutex mu_;
  std::map<std::string, std::vector<std::unique_ptr<DriverConnection>>> idle_;  // guarded by mu_
};

}  // namespace vorel::db
