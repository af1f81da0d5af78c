/*
 * Starts one database server per process on demand and gives each caller of NewBoard a schema of
 * its own in it. Shared builds the server under shared_mu; Start copies the template cluster, sets
 * the watchdog and then tries ports. Stop goes the other way: server, watchdog, folder.
 */
#include "db/testing/postgres_server.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "db/connection.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

std::mutex shared_mu;
PostgresServer* shared = nullptr;  // guarded by shared_mu

}  // namespace

PostgresServer& PostgresServer::Shared() {
  std::lock_guard lock(shared_mu);
  if (shared == nullptr) {
    // The pointer is published only after Start succeeds. A failed start is undone by the
    // destructor's Stop, and the next call tries afresh.
    auto* server = new PostgresServer;
    try {
      server->Start();
    } catch (...) {
      delete server;
      throw;
    }
    shared = server;
    std::atexit([] { StopShared(); });
  }
  return *shared;
}

void PostgresServer::StopShared() {
  std::lock_guard lock(shared_mu);
  delete shared;
  shared = nullptr;
}

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer() { Stop(); }

void PostgresServer::Start() {
  StopLeftoverServers();
  const fs::path cluster = TemplateCluster();
  folder_ = MakeServerFolder(kServerFolderPrefix);
  const fs::path data = folder_ / "data";
  const fs::path log = folder_ / "server.log";
  // Copying as the server's user makes that user the owner of the data, without which PostgreSQL
  // refuses to start.
  if (RunAsServerUser({"/bin/cp", "-a", (cluster / "data").string(), data.string()}) != 0) {
    throw std::runtime_error("copying the cluster failed");
  }
  // Set before the first start, so no server runs unwatched.
  watchdog_ = std::make_unique<ServerWatchdog>(folder_);

  // Another process may take the free port first: then another one.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    const std::string options = "-k " + folder_.string() + " -p " + std::to_string(port_) +
                                " -c listen_addresses=127.0.0.1 -c fsync=on";
    if (RunAsServerUser({PostgresProgram("pg_ctl").string(), "start", "-w", "-t", "60", "-D",
                         data.string(), "-l", log.string(), "-o", options},
                        folder_ / "pg_ctl.log") == 0) {
      postmaster_ = PostmasterOf(data);
      return;
    }
  }
  throw std::runtime_error("the test database server did not start: " + ReadTextFile(log));
}

void PostgresServer::Stop() {
  if (!folder_.empty()) {
    const fs::path data = folder_ / "data";
    // postmaster_ is set only when pg_ctl reports success; a start that timed out may still have
    // left a server, which the pid file then reveals.
    StopPostmaster(postmaster_ > 0 ? postmaster_ : PostmasterOf(data), data);
  }
  watchdog_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string PostgresServer::DataSource() const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=vorel user=vorel";
}

std::string PostgresServer::NewBoard() {
  int number = 0;
  {
    // The lock covers just the counter, so boards can be created in parallel under distinct names.
    std::lock_guard lock(mu_);
    number = ++boards_;
  }
  const std::string schema = "board_" + std::to_string(number);
  db::Connection connection;
  connection.Open("Provider=PostgreSQL; Data Source=" + DataSource());
  connection.Execute("CREATE SCHEMA " + schema);
  // The search path makes unqualified table names resolve in the new schema; the first board gets
  // "-c search_path=board_1".
  return DataSource() + " options='-c search_path=" + schema + "'";
}

}  // namespace vorel::testing
