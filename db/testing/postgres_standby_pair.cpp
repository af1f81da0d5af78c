#include "db/testing/postgres_standby_pair.h"

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// The replication user's line comes before the board's own: a standby
// connects as "replicator" from 127.0.0.1 without a password (a real pair
// gives it one, or a certificate).
constexpr char kHba[] =
    "local all all trust\n"
    "host replication replicator 127.0.0.1/32 trust\n"
    "host all all 127.0.0.1/32 trust\n";

// Every server of the pair. fsync stays on: the pair stands for machines
// whose loss the board must survive, and the standby's acknowledgement of
// a commit means the commit is on its disk.
constexpr char kServerSettings[] =
    "listen_addresses = '127.0.0.1'\n"
    "fsync = on\n"
    "wal_level = replica\n"
    "max_wal_senders = 4\n"
    "hot_standby = on\n"
    "synchronous_commit = on\n";

}  // namespace

PostgresStandbyPair::PostgresStandbyPair() {
  StopLeftoverServers();
  const fs::path cluster = TemplateCluster();
  folder_ = MakeServerFolder(kServerFolderPrefix);
  watchdog_ = std::make_unique<ServerWatchdog>(folder_);
  primary_ = {folder_ / "primary", folder_ / "primary.log", 0};
  standby_ = {folder_ / "standby", folder_ / "standby.log", 0};
  try {
    if (RunAsServerUser({"/bin/cp", "-a", (cluster / "data").string(), primary_.data.string()}) !=
        0) {
      throw std::runtime_error("copying the cluster failed");
    }
    std::ofstream(primary_.data / "pg_hba.conf", std::ios::trunc) << kHba;
    Append(primary_.data / "postgresql.conf",
           std::string(kServerSettings) + "unix_socket_directories = '" + folder_.string() + "'\n");
    Start(primary_);
    Query(primary_.port, "CREATE ROLE replicator REPLICATION LOGIN");
    BaseBackup(standby_, primary_.port, kStandbyName);
    Start(standby_);
    // Named only now, so that the commits above did not wait for it, and
    // only on the primary: a promoted standby that named one would wait
    // for a standby it does not have.
    Append(primary_.data / "postgresql.conf",
           std::string("synchronous_standby_names = '") + kStandbyName + "'\n");
    PgCtl(primary_, "reload");
    WaitForStandby(primary_.port, kStandbyName, "sync");
  } catch (...) {
    const std::string logs = Logs();
    StopPostmaster(PostmasterOf(standby_.data), standby_.data);
    StopPostmaster(PostmasterOf(primary_.data), primary_.data);
    watchdog_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

PostgresStandbyPair::~PostgresStandbyPair() {
  StopPostmaster(PostmasterOf(standby_.data), standby_.data);
  StopPostmaster(PostmasterOf(primary_.data), primary_.data);
  watchdog_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string PostgresStandbyPair::DataSourceAt(unsigned short port) {
  return "host=127.0.0.1 port=" + std::to_string(port) + " dbname=vorel user=vorel";
}

std::string PostgresStandbyPair::FailoverDataSource() const {
  return "host=127.0.0.1,127.0.0.1 port=" + std::to_string(primary_.port) + "," +
         std::to_string(standby_.port) + " dbname=vorel user=vorel target_session_attrs=read-write";
}

void PostgresStandbyPair::Append(const fs::path& file, const std::string& lines) {
  std::ofstream out(file, std::ios::app);
  out << lines;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

void PostgresStandbyPair::PgCtl(const Cluster& cluster, const std::string& action,
                                const std::string& mode) {
  std::vector<std::string> args = {PostgresProgram("pg_ctl").string(), action, "-D",
                                   cluster.data.string()};
  if (action != "reload") args.insert(args.end(), {"-w", "-t", "60"});
  if (!mode.empty()) args.insert(args.end(), {"-m", mode});
  if (action == "start") args.insert(args.end(), {"-l", cluster.log.string()});
  if (RunAsServerUser(args, folder_ / "pg_ctl.log") != 0) {
    throw std::runtime_error("pg_ctl " + action + " " + cluster.data.string() + " failed:\n" +
                             ReadTextFile(folder_ / "pg_ctl.log") + Logs());
  }
}

void PostgresStandbyPair::Start(Cluster& cluster) {
  if (cluster.port != 0) {
    PgCtl(cluster, "start");
    return;
  }
  // Another process may take the free port first: then another one (the
  // last port line of the file is the one the server reads).
  for (int attempt = 0; attempt < 5; ++attempt) {
    cluster.port = FreePort();
    Append(cluster.data / "postgresql.conf", "port = " + std::to_string(cluster.port) + "\n");
    if (RunAsServerUser({PostgresProgram("pg_ctl").string(), "start", "-w", "-t", "60", "-D",
                         cluster.data.string(), "-l", cluster.log.string()},
                        folder_ / "pg_ctl.log") == 0) {
      return;
    }
  }
  throw std::runtime_error("a server of the pair did not start:\n" + Logs());
}

void PostgresStandbyPair::BaseBackup(Cluster& cluster, unsigned short from_port,
                                     const std::string& name) {
  const fs::path log = folder_ / "basebackup.log";
  if (RunAsServerUser({PostgresProgram("pg_basebackup").string(), "-D", cluster.data.string(), "-R",
                       "-X", "stream", "-c", "fast", "--no-sync", "-d",
                       "host=127.0.0.1 port=" + std::to_string(from_port) +
                           " user=replicator application_name=" + name},
                      log) != 0) {
    throw std::runtime_error("pg_basebackup failed:\n" + ReadTextFile(log));
  }
  // The copy has the primary's settings, its port among them: the cluster
  // keeps a port it had, or takes a free one when started, and names no
  // synchronous standby of its own.
  std::string lines = "synchronous_standby_names = ''\n";
  if (cluster.port != 0) lines += "port = " + std::to_string(cluster.port) + "\n";
  Append(cluster.data / "postgresql.conf", lines);
}

void PostgresStandbyPair::StopPrimaryHard() { PgCtl(primary_, "stop", "immediate"); }
void PostgresStandbyPair::StartPrimary() { Start(primary_); }
void PostgresStandbyPair::PromoteStandby() { PgCtl(standby_, "promote"); }
void PostgresStandbyPair::StopStandby() { PgCtl(standby_, "stop", "fast"); }
void PostgresStandbyPair::StartStandby() { Start(standby_); }

void PostgresStandbyPair::WaitForStandby(unsigned short primary_port, const std::string& name,
                                         const std::string& sync_state) {
  const std::string sql =
      "SELECT state || ' ' || sync_state FROM pg_stat_replication WHERE application_name = '" +
      name + "'";
  for (int i = 0; i < 600; ++i) {
    if (Query(primary_port, sql) == "streaming " + sync_state + "\n") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  throw std::runtime_error("the standby " + name + " is not " + sync_state + ":\n" + Logs());
}

void PostgresStandbyPair::RebuildPrimaryAsStandby() {
  std::error_code error;
  fs::remove_all(primary_.data, error);
  if (error) throw std::runtime_error("removing the old primary's cluster failed");
  BaseBackup(primary_, standby_.port, "vorel_rebuilt");
  Start(primary_);
}

std::string PostgresStandbyPair::Query(unsigned short port, const std::string& sql) {
  fs::path out;
  {
    std::lock_guard lock(query_mu_);
    out = folder_ / ("query-" + std::to_string(++queries_) + ".out");
  }
  const int status = RunAsServerUser({PostgresProgram("psql").string(), "-X", "-q", "-A", "-t",
                                      "-v", "ON_ERROR_STOP=1", "-d", DataSourceAt(port), "-c", sql},
                                     out);
  std::string text = ReadTextFile(out);
  std::error_code ignored;
  fs::remove(out, ignored);
  if (status != 0) throw std::runtime_error("psql on port " + std::to_string(port) + ": " + text);
  return text;
}

std::string PostgresStandbyPair::Logs() const {
  return "--- primary:\n" + ReadTextFile(primary_.log) + "--- standby:\n" +
         ReadTextFile(standby_.log);
}

}  // namespace vorel::testing
