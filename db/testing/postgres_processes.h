// The pieces the throwaway PostgreSQL servers of the tests are made of:
// running the server's programs (as the user "postgres" when the tests run
// as root), folders for clusters, free ports, the template cluster, stopping
// a postmaster, and the watchdog that stops a test process's servers when
// it dies. For PostgresServer and PostgresStandbyPair; any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::testing {

// A program of the server's installation (initdb, pg_ctl, psql, ...), from
// VOREL_PG_BIN or /usr/lib/postgresql/15/bin.
std::filesystem::path PostgresProgram(std::string_view name);

std::string ReadTextFile(const std::filesystem::path& file);

// Runs a program as the server's user, its output into `log` and its
// input from `input` (both optional); its exit status, or -1.
int RunAsServerUser(std::vector<std::string> args, const std::filesystem::path& log = {},
                    const std::filesystem::path& input = {});

// A new folder /tmp/<prefix>XXXXXX for the server's user, with this
// process's pid in its file "owner". Clusters go in its subfolders.
std::filesystem::path MakeServerFolder(const char* prefix);
// The prefix of every server folder that StopLeftoverServers looks at.
inline constexpr char kServerFolderPrefix[] = "vorel-pg-";

unsigned short FreePort();

// The cluster every server starts from (its data/ copied), made once per
// machine under a lock: a database "vorel" owned by the superuser "vorel",
// UTF-8, sorting by a language's rules by default.
std::filesystem::path TemplateCluster();

// The postmaster's pid from the pid file of the cluster in `data`, or -1.
pid_t PostmasterOf(const std::filesystem::path& data);
// Ends that postmaster at once (its backends go with it), if it runs.
void StopPostmaster(pid_t pid, const std::filesystem::path& data);

// Stops the servers of folders whose owner process is gone, and removes them.
void StopLeftoverServers();

// A process of its own session that, should this process die, stops every
// server of the clusters in `folder`'s subfolders and removes the folder.
class ServerWatchdog {
 public:
  explicit ServerWatchdog(const std::filesystem::path& folder);
  // Tells it all is well and waits for it to end.
  ~ServerWatchdog();
  ServerWatchdog(const ServerWatchdog&) = delete;
  ServerWatchdog& operator=(const ServerWatchdog&) = delete;

 private:
  int pipe_ = -1;  // closing it without "done" makes the watchdog act
  pid_t pid_ = -1;
};

}  // namespace vorel::testing
