/*
 * Runs the server's programs as child processes and manages their folders under /tmp, where
 * separate test processes meet. State shared between processes lives in files: a lock file guards
 * the template, "owner" ties a folder to the process that made it, and postmaster.pid leads to the
 * server to stop. TemplateCluster builds in a folder from MakeServerFolder through
 * RunAsServerUser, then renames the result into place. A server must be stopped before its folder
 * goes or its watchdog is told "done", since the pid file is the way back to it.
 */
#include "db/testing/postgres_processes.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kTemplate[] = "vorel-pg-template-15";

bool AsRoot() { return ::geteuid() == 0; }

// Gives the folder to the user the server runs as (when that is not us).
void HandToServerUser(const fs::path& path) {
  // Without root the server runs as the calling user, who already owns the folder.
  if (!AsRoot()) return;
  const passwd* user = ::getpwnam("postgres");
  if (user == nullptr) throw std::runtime_error("there is no user \"postgres\" to run the server");
  if (::chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
    throw std::runtime_error("chown " + path.string() + " failed");
  }
}

// Signal 0 delivers nothing and just tests for existence; EPERM means the process exists under
// another user. The check for a positive pid matters because kill takes 0 and negative values as
// groups of processes, and PostmasterOf returns -1 for no server.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Whether `pid` is a postgres server of the cluster in `data`.
bool IsServerOf(pid_t pid, const fs::path& data) {
  // A pid file can outlive its server and the pid be reused, so the command line must name both
  // postgres and this data folder. A process that has gone reads as empty text and gives false.
  const std::string command = ReadTextFile("/proc/" + std::to_string(pid) + "/cmdline");
  return command.find("postgres") != std::string::npos &&
         command.find(data.string()) != std::string::npos;
}

}  // namespace

fs::path PostgresProgram(std::string_view name) {
  const char* dir = std::getenv("VOREL_PG_BIN");
  return fs::path(dir != nullptr ? dir : "/usr/lib/postgresql/15/bin") / name;
}

// A file that cannot be opened reads as empty text, not as an error; IsServerOf and the callers
// that build error messages rely on that.
std::string ReadTextFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunAsServerUser(std::vector<std::string> args, const fs::path& log, const fs::path& input) {
  // The "--" ends runuser's own options, so those of the program pass through untouched.
  // posix_spawn does not search PATH, hence the full path here and in args.
  if (AsRoot()) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The child opens these files before runuser starts, so with this process's rights, not the
  // server user's. Without an input it reads /dev/null and meets end of file instead of waiting on
  // a terminal.
  posix_spawn_file_actions_addopen(&files, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY,
                                   0);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
  }
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change from here until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int rc = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal has no exit status and gives -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path MakeServerFolder(const char* prefix) {
  std::string pattern = (fs::path("/tmp") / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards. The folder
  // is open to its owner alone, which is why it must be handed over.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  HandToServerUser(pattern);
  std::ofstream(fs::path(pattern) / "owner") << ::getpid() << "\n";
  return pattern;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. The port is
// free only until someone else takes it after the close, so callers try several times.
unsigned short FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (s >= 0) ::close(s);
    throw std::runtime_error("no free port");
  }
  ::close(s);
  return ntohs(address.sin_port);
}

// Made under a lock, so test processes starting together make it once
// (initdb is most of a start's time).
fs::path TemplateCluster() {
  const fs::path kept = fs::path("/tmp") / kTemplate;
  // The lock file lies beside the folder, so removing or renaming the folder leaves it alone.
  // O_CLOEXEC keeps child programs from inheriting the descriptor and holding the lock longer than
  // this function.
  const int lock = ::open((kept.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
    throw std::runtime_error("cannot lock " + kept.string());
  struct Unlock {
    int fd;
    ~Unlock() { ::close(fd); }
  } unlock{lock};
  // The rename below is the last step, so a cluster found under this name has been through both
  // initdb and the creation of its database.
  if (fs::exists(kept / "data" / "PG_VERSION")) return kept;
  // This prefix begins with kServerFolderPrefix, so StopLeftoverServers clears a build whose
  // process died midway.
  const fs::path made = MakeServerFolder("vorel-pg-making-");
  const fs::path log = made / "initdb.log";
  if (RunAsServerUser({PostgresProgram("initdb").string(), "--no-sync", "-A", "trust", "-U",
                       "vorel", "-E", "UTF8", "--locale=C.UTF-8", "--locale-provider=icu",
                       "--icu-locale=en-US", "-D", (made / "data").string()},
                      log) != 0) {
    const std::string text = ReadTextFile(log);
    std::error_code ignored;
    fs::remove_all(made, ignored);
    throw std::runtime_error("initdb failed: " + text);
  }
  const fs::path sql = made / "make.sql";
  // Single-user mode takes a newline as the end of a command and leaves at end of input, so the
  // database is made without a listening server or a port.
  std::ofstream(sql) << "CREATE DATABASE vorel\n";
  if (RunAsServerUser({PostgresProgram("postgres").string(), "--single", "-D",
                       (made / "data").string(), "postgres"},
                      log, sql) != 0) {
    const std::string text = ReadTextFile(log);
    std::error_code ignored;
    fs::remove_all(made, ignored);
    throw std::runtime_error("making the database failed: " + text);
  }
  std::error_code ignored;
  // Renaming onto a folder that is not empty fails, so remains without PG_VERSION go first.
  fs::remove_all(kept, ignored);
  fs::rename(made, kept);
  return kept;
}

pid_t PostmasterOf(const fs::path& data) {
  std::ifstream in(data / "postmaster.pid");
  long pid = -1;
  return in >> pid ? static_cast<pid_t>(pid) : -1;
}

void StopPostmaster(pid_t pid, const fs::path& data) {
  if (!Alive(pid) || !IsServerOf(pid, data)) return;
  ::kill(pid, SIGQUIT);  // immediate shutdown; its backends go with it
  // pg_ctl started the server, so it is polled here rather than waited for as a child: 500 steps
  // of 10 ms, about 5 seconds, after which the function returns regardless.
  for (int i = 0; i < 500 && Alive(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Left behind by test processes killed before their watchdog could act, or
// with it.
void StopLeftoverServers() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", error)) {
    const std::string name = entry.path().filename().string();
    // The template keeps the "owner" file of the process that built it, so once that process ends
    // it would look left behind; its name exempts it.
    if (name.rfind(kServerFolderPrefix, 0) != 0 || name == kTemplate || !entry.is_directory()) {
      continue;
    }
    std::ifstream owner_file(entry.path() / "owner");
    long owner = 0;
    // A folder without a readable owner may be one that MakeServerFolder is still filling in
    // another process, so it stays.
    if (!(owner_file >> owner) || Alive(static_cast<pid_t>(owner))) continue;
    std::error_code ignored;
    for (const fs::directory_entry& cluster : fs::directory_iterator(entry.path(), ignored)) {
      if (cluster.is_directory()) StopPostmaster(PostmasterOf(cluster.path()), cluster.path());
    }
    fs::remove_all(entry.path(), ignored);
  }
}

// It waits on a pipe from this process; when the pipe closes without
// "done" (this process died), it stops each cluster's server and removes
// the folder. Its own session keeps it out of the test's signals.
ServerWatchdog::ServerWatchdog(const fs::path& folder) {
  int pipe_ends[2];
  // With O_CLOEXEC no other child inherits the write end; a copy held there would keep the pipe
  // open after this process dies, and the watchdog would go on waiting.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // read fails at end of file, which leads to the stopping part. Like IsServerOf, the script
  // checks the command line before it signals a pid, and it waits for each server to go before
  // deleting the folder.
  const std::string script =
      "trap '' INT TERM HUP; if read -r word && [ \"$word\" = done ]; then exit 0; fi; "
      "for f in \"$1\"/*/postmaster.pid; do "
      "pid=$(head -n 1 \"$f\" 2>/dev/null); data=${f%/postmaster.pid}; "
      "if [ -n \"$pid\" ] && grep -q \"$data\" \"/proc/$pid/cmdline\" 2>/dev/null; then "
      "kill -QUIT \"$pid\"; while kill -0 \"$pid\" 2>/dev/null; do sleep 0.05; done; fi; "
      "done; rm -rf \"$1\"";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pipe_ends[0], 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::string sh = "/bin/sh", dash_c = "-c", name = "vorel-pg-watchdog", where = folder.string();
  std::string script_copy = script;
  // After -c and the script, sh takes the next argument as $0 and the one after it, the folder, as
  // $1.
  char* argv[] = {sh.data(), dash_c.data(), script_copy.data(), name.data(), where.data(), nullptr};
  const int rc = posix_spawn(&pid_, argv[0], &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  pipe_ = pipe_ends[1];
  // No destructor runs for an object whose constructor throws, so the write end is closed by hand.
  if (rc != 0) {
    ::close(pipe_);
    throw std::runtime_error("the watchdog could not be started");
  }
}

ServerWatchdog::~ServerWatchdog() {
  // The newline completes the line for read, which would otherwise report failure; sizeof less one
  // sends 5 bytes, without the terminating null.
  const char done[] = "done\n";
  [[maybe_unused]] const ssize_t written = ::write(pipe_, done, sizeof done - 1);
  ::close(pipe_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace vorel::testing
