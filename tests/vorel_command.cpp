/*
 * Runs `vorel` as a child whose standard output and error go to command.out and command.err in the
 * given folder. The constructor forks and returns without waiting; Wait reaps the child, then
 * reads both files back. Once pid_ is -1, Signal and the destructor do nothing.
 */
#include "tests/vorel_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/server_process.h"

namespace vorel::testing {
namespace fs = std::filesystem;
namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

VorelChild::VorelChild(const fs::path& folder, const std::vector<std::string>& args)
    : folder_(folder) {
  std::vector<std::string> argv_text = {VorelExecutable().string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const std::string out = (folder_ / "command.out").string();
  const std::string err = (folder_ / "command.err").string();
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Catches a parent that died before prctl took effect, when no death signal would follow.
    if (::getppid() != parent) ::_exit(1);
    if (::chdir(folder_.c_str()) != 0) ::_exit(126);
    // With /dev/null as standard input, a read sees end of file at once rather than waiting on the
    // terminal.
    const int in_fd = ::open("/dev/null", O_RDONLY);
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

VorelChild::~VorelChild() {
  // Without a prior Wait the child is killed outright, and waitpid then keeps it from staying a
  // zombie.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void VorelChild::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

CommandResult VorelChild::Wait() {
  CommandResult result;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after waitpid, when the child has written all it will.
  result.out = ReadAll(folder_ / "command.out");
  result.err = ReadAll(folder_ / "command.err");
  return result;
}

CommandResult RunVorel(const fs::path& folder, const std::vector<std::string>& args) {
  // The temporary lives until Wait has returned, and its destructor then finds pid_ at -1.
  return VorelChild(folder, args).Wait();
}

}  // namespace vorel::testing
