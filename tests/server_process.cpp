#include "tests/server_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorel::testing {

namespace fs = std::filesystem;

fs::path VorelExecutable() { return fs::read_symlink("/proc/self/exe").parent_path() / "vorel"; }

ServerProcess::ServerProcess(const fs::path& folder, const std::vector<std::string>& extra_args)
    : folder_(folder) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> args = {VorelExecutable().string(),
                                   "--registry",
                                   (folder_ / "registry.ini").string(),
                                   "serve",
                                   "--port",
                                   "0",
                                   "--data",
                                   (folder_ / "data").string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  const std::string err_file = (folder_ / "server.err").string();
  const pid_t test_process = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // The server ends with the test, even when the test itself dies.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != test_process) ::_exit(1);
    ::dup2(out[1], 1);
    FILE* err = std::fopen(err_file.c_str(), "w");
    if (err) ::dup2(::fileno(err), 2);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line says where it listens.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(out[0]);
  const std::string prefix = "listening on http://127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) {
    Stop();
    throw std::runtime_error("vorel serve did not start: '" + line + "' " + ErrorLog());
  }
  port_ = static_cast<unsigned short>(std::stoi(line.substr(prefix.size())));
}

ServerProcess::~ServerProcess() { Stop(); }

int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::ErrorLog() const {
  std::ifstream in(folder_ / "server.err");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace vorel::testing
