// A throwaway PostgreSQL 15 server for tests: a cluster in a fresh folder
// under /tmp (copied from one made once with initdb and kept beside it),
// listening on 127.0.0.1 at a free port and on a unix socket in that folder,
// run as the user "postgres" when the tests run as root. One per test
// process, started on first use; stopped and its folder removed at exit, by
// a watchdog process when the test process dies, or by the next test
// process that finds it left behind. Thread-safe.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "db/testing/postgres_processes.h"

namespace vorel::testing {

class PostgresServer {
 public:
  // The process's server, started on first call. Throws std::runtime_error
  // with the server's log when it can't be started.
  static PostgresServer& Shared();
  // Stops the shared server if one was started (a test environment's end).
  static void StopShared();

  unsigned short port() const { return port_; }
  // A libpq connection string for the database "vorel" as user "vorel".
  std::string DataSource() const;
  // A data source whose tables live in a new, empty schema of their own.
  std::string NewBoard();

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

 private:
  PostgresServer();
  void Start();
  void Stop();

  // Constant after construction.
  std::filesystem::path folder_;  // the socket, data/ and the log
  unsigned short port_ = 0;
  pid_t postmaster_ = -1;
  std::unique_ptr<ServerWatchdog> watchdog_;

  std::mutex mu_;
  int boards_ = 0;  // guarded by mu_
};

}  // namespace vorel::testing
