// `vorel` processes for end-to-end tests. A ServerProcess is a `vorel serve`
// started (by default on 127.0.0.1 with port 0, a fresh data folder and its
// own registry file), stopped (SIGTERM) and reaped when the object goes; a
// server that then exits with anything but 0 (a crash on the way out, a
// sanitizer's report) fails the test. RunToEnd runs a command to its end.
// Only the processes started here are signalled.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorel::testing {

// build/vorel, found beside the test executable.
std::filesystem::path VorelExecutable();

// A command: the program, its arguments, what it adds to the environment.
struct Command {
  std::filesystem::path program = VorelExecutable();
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;   // "NAME=value", over the test's own
  // No file the process writes may grow beyond that many bytes (a disk
  // with no room left, as the process sees it).
  std::optional<std::uint64_t> file_size_limit;
};

// Forks and execs `command` with its standard output on `out_fd` and its
// standard error on `err_fd`; the child ends with the test, even when the
// test itself dies. The child's pid; the caller reaps it.
pid_t Spawn(const Command& command, int out_fd, int err_fd);

// The usual test server's command: `vorel --registry FOLDER/registry.ini
// serve --port 0 --data FOLDER/data --save-limit 0 EXTRA...` (without the
// --save-limit 0 when EXTRA names one).
Command TestServeCommand(const std::filesystem::path& folder,
                         const std::vector<std::string>& extra_args = {});

class ServerProcess {
 public:
  // `folder` holds data/ and registry.ini; extra arguments go to `serve`.
  explicit ServerProcess(const std::filesystem::path& folder,
                         const std::vector<std::string>& extra_args = {});
  // Any command that serves; `folder` gets its standard error. Throws when
  // it ends without saying "listening on http://HOST:PORT/".
  ServerProcess(const std::filesystem::path& folder, const Command& command);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  pid_t pid() const { return pid_; }
  unsigned short port() const { return port_; }
  // The console's port, for a server given --admin-address; else 0.
  unsigned short console_port() const { return console_port_; }
  std::filesystem::path data_dir() const { return folder_ / "data"; }
  // Sends SIGTERM and waits; the exit status (or -1).
  int Stop();
  // Sends SIGKILL and waits: the server ends as in a crash, with nothing of
  // its own run on the way out.
  void Kill();
  // What the server wrote on standard error so far.
  std::string ErrorLog() const;
  // Lets the server's files grow again.
  void LiftFileSizeLimit();
  // No file the server writes may grow beyond `bytes` from now on (nullopt:
  // up to the hard limit). REQUIRES: started with a file_size_limit, so a
  // write beyond it fails rather than ends the server.
  void LimitFileSize(std::optional<std::uint64_t> bytes);

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  unsigned short console_port_ = 0;
};

struct Outcome {
  int exit_code = -1;     // -1: ended by a signal
  bool listened = false;  // it said "listening on ...": it was then stopped
  std::string out;
  std::string err;
};

// Runs the command to its end (a server that starts listening is stopped
// with SIGTERM) and returns what it said.
Outcome RunToEnd(const Command& command);

}  // namespace vorel::testing
