// A `vorel serve` process for end-to-end tests: started on 127.0.0.1 with
// port 0, a fresh data folder and its own registry file, stopped (SIGTERM)
// and reaped when the object goes. Only the process it started is signalled.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorel::testing {

class ServerProcess {
 public:
  // `folder` holds data/ and registry.ini; extra arguments go to `serve`.
  explicit ServerProcess(const std::filesystem::path& folder,
                         const std::vector<std::string>& extra_args = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  std::filesystem::path data_dir() const { return folder_ / "data"; }
  // Sends SIGTERM and waits; the exit status (or -1).
  int Stop();
  // What the server wrote on standard error so far.
  std::string ErrorLog() const;

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// build/vorel, found beside the test executable.
std::filesystem::path VorelExecutable();

}  // namespace vorel::testing
