// Two throwaway PostgreSQL 15 servers for failover tests: a primary and a
// streaming standby made from it with pg_basebackup -R, which the primary
// waits for at each commit (synchronous_commit on, the standby named in
// synchronous_standby_names). Both on 127.0.0.1 at free ports, with their
// sockets and logs in one folder under /tmp; stopped and the folder removed
// when the object goes, by a watchdog when the test process dies, or by the
// next test process. The servers are named by the roles they start in. Used
// by one thread at a time (Query by any).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "db/testing/postgres_processes.h"

namespace vorel::testing {

class PostgresStandbyPair {
 public:
  // The standby's application_name, which the primary waits for.
  static constexpr char kStandbyName[] = "vorel_standby";

  // Starts both and returns once the standby is the primary's synchronous
  // standby. Throws std::runtime_error with the servers' logs on failure.
  PostgresStandbyPair();
  ~PostgresStandbyPair();
  PostgresStandbyPair(const PostgresStandbyPair&) = delete;
  PostgresStandbyPair& operator=(const PostgresStandbyPair&) = delete;

  unsigned short primary_port() const { return primary_.port; }
  unsigned short standby_port() const { return standby_.port; }
  // The database "vorel" as user "vorel" on the server at `port`.
  static std::string DataSourceAt(unsigned short port);
  // Both servers, primary first, libpq taking the one that takes writes:
  // "host=127.0.0.1,127.0.0.1 port=P,S ... target_session_attrs=read-write".
  std::string FailoverDataSource() const;

  // pg_ctl stop -m immediate: the primary's processes end at once, as when
  // its machine dies (what its disk holds stays).
  void StopPrimaryHard();
  // Starts the primary's cluster again as it was left (after a failover,
  // unchanged: a second server that takes writes).
  void StartPrimary();
  // pg_ctl promote -w: the standby takes writes from then on.
  void PromoteStandby();
  void StopStandby();  // a fast shutdown
  void StartStandby();
  // Waits until the server at `primary_port` streams to a standby named
  // `name` in the state `sync_state` ("sync" or "async").
  void WaitForStandby(unsigned short primary_port, const std::string& name,
                      const std::string& sync_state);
  // After a failover, with the old primary stopped: its cluster is replaced
  // with a base backup of the promoted standby (pg_basebackup -R) and
  // started at its old port as that one's standby, application_name
  // "vorel_rebuilt".
  void RebuildPrimaryAsStandby();

  // Runs `sql` with psql on the server at `port`; its output, one line per
  // row, columns split by "|". Throws with psql's words when it fails.
  std::string Query(unsigned short port, const std::string& sql);
  // Both servers' logs, for a failing test's message.
  std::string Logs() const;

 private:
  struct Cluster {
    std::filesystem::path data;
    std::filesystem::path log;
    unsigned short port = 0;
  };
  // Starts the cluster on a free port, trying others when one is taken.
  void Start(Cluster& cluster);
  void PgCtl(const Cluster& cluster, const std::string& action, const std::string& mode = {});
  // A base backup of the server at `from_port` into `cluster`, made a
  // standby of it that names itself `name`.
  void BaseBackup(Cluster& cluster, unsigned short from_port, const std::string& name);
  void Append(const std::filesystem::path& file, const std::string& lines);

  // Constant after construction.
  std::filesystem::path folder_;
  std::unique_ptr<ServerWatchdog> watchdog_;

  Cluster primary_;
  Cluster standby_;
  std::mutex query_mu_;
  int queries_ = 0;  // guarded by query_mu_
};

}  // namespace vorel::testing
