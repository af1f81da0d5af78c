/*
 * Starts child processes with their output redirected, learns from their standard output when a
 * server is listening, and stops and reaps them. Spawn does the fork and exec for both users of
 * it. ServerProcess reads the startup lines for its ports and then keeps the child running, with
 * pid_ as the mark of a child not yet reaped. RunToEnd instead reads standard output until it
 * closes, stopping a server as soon as it announces itself.
 */
#include "tests/server_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vorel::testing {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListening = "listening on http://";
constexpr std::string_view kConsoleOn = "console on http://";

// Reads one line (without its end) from `fd`; false at the end of input.
bool ReadLine(int fd, std::string* line) {
  line->clear();
  char c;
  ssize_t n;
  while ((n = ::read(fd, &c, 1)) == 1 && c != '\n') line->push_back(c);
  // An empty line still counts as a line, and so does a last one without its newline: "a\n\nb"
  // gives "a", "" and "b", then false.
  return n == 1 || !line->empty();
}

// The child writes through a duplicate of this descriptor and so moves the shared offset to the
// end, hence the rewind before reading.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

int WaitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

pid_t Spawn(const Command& command, int out_fd, int err_fd) {
  std::vector<std::string> args = {command.program.string()};
  args.insert(args.end(), command.args.begin(), command.args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), command.env.begin(), command.env.end());
  // These hold pointers into the strings of args and env, so neither vector may change from here
  // until the exec.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t test_process = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would ever come; a changed
    // parent pid reveals that.
    if (::getppid() != test_process) ::_exit(1);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    if (command.file_size_limit) {
      // As under `prlimit --fsize`: the signal a write past the limit
      // raises is as the system leaves it; the process must deal with it.
      ::signal(SIGXFSZ, SIG_DFL);
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit is lowered; the hard one stays, so LimitFileSize can raise it again
      // later.
      limit.rlim_cur = static_cast<rlim_t>(*command.file_size_limit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

fs::path VorelExecutable() { return fs::read_symlink("/proc/self/exe").parent_path() / "vorel"; }

Command TestServeCommand(const fs::path& folder, const std::vector<std::string>& extra_args) {
  Command command;
  command.args = {"--registry", (folder / "registry.ini").string(), "serve", "--port", "0",
                  "--data",     (folder / "data").string()};
  // Tests post from one address at a speed no visitor does: the saves'
  // rate limit is off unless a test sets one.
  if (std::find(extra_args.begin(), extra_args.end(), "--save-limit") == extra_args.end()) {
    command.args.insert(command.args.end(), {"--save-limit", "0"});
  }
  command.args.insert(command.args.end(), extra_args.begin(), extra_args.end());
  return command;
}

ServerProcess::ServerProcess(const fs::path& folder, const std::vector<std::string>& extra_args)
    : ServerProcess(folder, TestServeCommand(folder, extra_args)) {}

ServerProcess::ServerProcess(const fs::path& folder, const Command& command) : folder_(folder) {
  int out[2];
  // Close-on-exec keeps the child from holding spare pipe ends, while its dup2 copy on descriptor
  // 1 survives the exec. With the parent's write end closed too, a child that dies early gives
  // ReadLine an end of input instead of an endless wait.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  FILE* err = std::fopen((folder_ / "server.err").c_str(), "w");
  if (err == nullptr) throw std::runtime_error("cannot write server.err");
  pid_ = Spawn(command, out[1], ::fileno(err));
  std::fclose(err);
  ::close(out[1]);
  // The first line says where it listens: "listening on http://HOST:PORT/".
  std::string line;
  ReadLine(out[0], &line);
  const auto colon = line.rfind(':');
  if (line.rfind(kListening, 0) != 0 || colon == std::string::npos) {
    ::close(out[0]);
    // A constructor that throws here gets no destructor call, so the child must be reaped now;
    // waiting also lets ErrorLog hold all it wrote.
    Stop();
    throw std::runtime_error("vorel serve did not start: '" + line + "' " + ErrorLog());
  }
  port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
  // A console says where it listens on the line after the board's last.
  if (std::find(command.args.begin(), command.args.end(), "--admin-address") !=
      command.args.end()) {
    while (ReadLine(out[0], &line) && line.rfind(kConsoleOn, 0) != 0) {
    }
    const auto console_colon = line.rfind(':');
    if (line.rfind(kConsoleOn, 0) != 0 || console_colon == std::string::npos) {
      ::close(out[0]);
      Stop();
      throw std::runtime_error("vorel serve named no console: '" + line + "' " + ErrorLog());
    }
    console_port_ = static_cast<unsigned short>(std::stoi(line.substr(console_colon + 1)));
  }
  ::close(out[0]);
}

ServerProcess::~ServerProcess() {
  // After Stop or Kill there is nothing left to check, so a test expecting a non-zero status calls
  // Stop itself first.
  if (pid_ <= 0) return;
  const int status = Stop();
  EXPECT_EQ(status, 0) << "vorel serve did not stop cleanly; its log:\n" << ErrorLog();
}

int ServerProcess::Stop() {
  // Signalling pid -1 would reach every process the test may signal, hence the guard; a second
  // Stop returns -1.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  const int code = WaitFor(pid_);
  pid_ = -1;
  return code;
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  WaitFor(pid_);
  pid_ = -1;
}

void ServerProcess::LiftFileSizeLimit() { LimitFileSize(std::nullopt); }

void ServerProcess::LimitFileSize(std::optional<std::uint64_t> bytes) {
  rlimit limit{};
  if (::prlimit(pid_, RLIMIT_FSIZE, nullptr, &limit) != 0) throw std::runtime_error("prlimit");
  // Raising the soft limit as far as the hard one needs no privilege.
  limit.rlim_cur = bytes ? static_cast<rlim_t>(*bytes) : limit.rlim_max;
  if (::prlimit(pid_, RLIMIT_FSIZE, &limit, nullptr) != 0) throw std::runtime_error("prlimit");
}

std::string ServerProcess::ErrorLog() const {
  std::ifstream in(folder_ / "server.err");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome RunToEnd(const Command& command) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // A memory file, unlike a second pipe, cannot fill up and block the child while only its
  // standard output is being read.
  const int err = ::memfd_create("vorel-test-stderr", MFD_CLOEXEC);
  const pid_t pid = Spawn(command, out[1], err);
  ::close(out[1]);
  Outcome outcome;
  std::string line;
  while (ReadLine(out[0], &line)) {
    outcome.out += line + "\n";
    // The signal goes out once, and reading continues so that output written while stopping is
    // kept too.
    if (!outcome.listened && line.rfind(kListening, 0) == 0) {
      outcome.listened = true;
      ::kill(pid, SIGTERM);
    }
  }
  ::close(out[0]);
  outcome.exit_code = WaitFor(pid);
  outcome.err = ReadAll(err);
  ::close(err);
  return outcome;
}

}  // namespace vorel::testing
