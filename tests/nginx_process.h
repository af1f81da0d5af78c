// Debian's nginx as a reverse proxy for end-to-end tests: started as the
// test's own child in the foreground on a free port of 127.0.0.1 with its
// config, pid file, logs and temporary folders in a folder of the test's,
// passing every request to a port of 127.0.0.1 (or, given several, to an
// upstream of them in turn, the next one when a node refuses) with
// X-Forwarded-For set as the README shows, or with a server block of the
// test's own; stopped (SIGTERM) and reaped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorel::testing {

class NginxProcess {
 public:
  // Throws std::runtime_error when nginx is missing or does not start.
  NginxProcess(const std::filesystem::path& folder, unsigned short upstream_port);
  // REQUIRES: upstream_ports is not empty.
  NginxProcess(const std::filesystem::path& folder, std::vector<unsigned short> upstream_ports);
  // The http block holds `server_block(port)` alone: a server listening on
  // that port of 127.0.0.1, as the test writes it.
  NginxProcess(const std::filesystem::path& folder,
               std::function<std::string(unsigned short port)> server_block);
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  unsigned short port() const { return port_; }
  std::string ErrorLog() const;

 private:
  // Starts nginx on `port`; false when it ended (the port was taken).
  bool StartOn(unsigned short port);
  void Stop();

  std::filesystem::path folder_;
  std::vector<unsigned short> upstream_ports_;
  std::function<std::string(unsigned short)> server_block_;  // empty: the README's
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

}  // namespace vorel::testing
