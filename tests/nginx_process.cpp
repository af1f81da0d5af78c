/*
 * Writes a config for nginx into the test's folder, starts nginx as a child process and waits
 * until its port takes connections. The constructors share one path: pick a free port, write the
 * config for it, spawn, and poll until nginx either accepts or ends; a failed start is tried again
 * on another port, five times in all. The child's process ID is the state that ties starting and
 * stopping together, and it is -1 whenever there is no child to signal or reap.
 */
#include "tests/nginx_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// Takes the first of the two usual places that exists. PATH isn't searched, since the sbin folder
// is often not on an ordinary user's.
fs::path NginxExecutable() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
    if (fs::exists(candidate)) return candidate;
  }
  throw std::runtime_error("nginx is not installed (scripts/setup installs it)");
}

sockaddr_in Loopback(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port of 127.0.0.1 free at the moment.
unsigned short FreePort() {
  // Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. The port
  // is free again once the socket is closed, so another process may take it before nginx does;
  // that is why the constructors try more than once.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Makes a real connection and drops it at once. On loopback a port nobody listens on refuses right
// away, so the polling loop isn't held up.
bool Accepts(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(port);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// The proxy settings of the README: one node is proxied to as it stands;
// several form the upstream "board", taken in turn, and a request a node
// refuses (stopped, or not listening) goes to the next one.
std::string Config(const fs::path& folder, unsigned short port,
                   const std::vector<unsigned short>& upstream_ports,
                   const std::function<std::string(unsigned short)>& server_block) {
  const std::string dir = folder.string();
  std::ostringstream conf;
  // As root nginx would hand its workers to "nobody", who can't enter the
  // test's folder; they stay the test's user.
  if (::geteuid() == 0) conf << "user root;\n";
  conf << "worker_processes 1;\n"
       << "pid " << dir << "/nginx.pid;\n"
       << "error_log " << dir << "/error.log info;\n"
       << "events { worker_connections 64; }\n"
       << "http {\n"
       << "  access_log " << dir << "/access.log;\n";
  // Names all five temporary folders, so that nginx makes them here and not at its built-in
  // places, which the test's user may be unable to write.
  for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
    conf << "  " << temp << "_temp_path " << dir << "/" << temp << "_temp;\n";
  }
  // An empty std::function tests false. The test's own block replaces the whole server section, so
  // only the http block is left to close, and the upstream ports aren't read.
  if (server_block) {
    conf << server_block(port) << "}\n";
    return conf.str();
  }
  // front() is why the list of ports must not be empty. With one port this address goes straight
  // into proxy_pass; with more, the name "board" takes its place.
  std::string upstream = "127.0.0.1:" + std::to_string(upstream_ports.front());
  if (upstream_ports.size() > 1) {
    conf << "  upstream board {\n";
    for (unsigned short node : upstream_ports) conf << "    server 127.0.0.1:" << node << ";\n";
    conf << "  }\n";
    upstream = "board";
  }
  conf << "  server {\n"
       << "    listen 127.0.0.1:" << port << ";\n"
       << "    location / {\n"
       << "      proxy_pass http://" << upstream << ";\n"
       << "      proxy_http_version 1.1;\n"
       << "      proxy_set_header Connection \"\";\n"
       << "      proxy_set_header Host $host;\n"
       << "      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;\n"
       << "      proxy_set_header X-Forwarded-Proto $scheme;\n";
  if (upstream_ports.size() > 1) {
    // Only with several nodes is there a next one to try. The 2 s bound lets a node that doesn't
    // answer be passed over long before nginx's default of 60 s.
    conf << "      proxy_next_upstream error timeout;\n"
         << "      proxy_connect_timeout 2s;\n";
  }
  conf << "    }\n"
       << "  }\n"
       << "}\n";
  return conf.str();
}

}  // namespace

NginxProcess::NginxProcess(const fs::path& folder, unsigned short upstream_port)
    : NginxProcess(folder, std::vector<unsigned short>{upstream_port}) {}

NginxProcess::NginxProcess(const fs::path& folder, std::vector<unsigned short> upstream_ports)
    : folder_(folder), upstream_ports_(std::move(upstream_ports)) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Each attempt takes a new port, since the likeliest reason for a failed start is that the
    // last one was taken in between. A failed StartOn leaves no child behind, which matters
    // because the destructor doesn't run when a constructor throws.
    if (StartOn(FreePort())) return;
  }
  throw std::runtime_error("nginx did not start: " + ErrorLog());
}

NginxProcess::NginxProcess(const fs::path& folder,
                           std::function<std::string(unsigned short port)> server_block)
    : folder_(folder), server_block_(std::move(server_block)) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (StartOn(FreePort())) return;
  }
  throw std::runtime_error("nginx did not start: " + ErrorLog());
}

NginxProcess::~NginxProcess() { Stop(); }

bool NginxProcess::StartOn(unsigned short port) {
  const fs::path conf = folder_ / "nginx.conf";
  // The stream is a temporary, so the file is written out and closed by the end of this statement,
  // before nginx reads it.
  std::ofstream(conf) << Config(folder_, port, upstream_ports_, server_block_);
  Command command;
  command.program = NginxExecutable();
  // "daemon off;" keeps nginx from forking away, so the spawned process is the master that Stop
  // signals and waits for. -e sends errors from before the config is read to the same log, where
  // ErrorLog finds them.
  command.args = {
      "-p", folder_.string(), "-c", conf.string(), "-e", (folder_ / "error.log").string(),
      "-g", "daemon off;"};
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_ = Spawn(command, null_fd, null_fd);
  ::close(null_fd);
  // Ready once it takes connections; the bound only keeps a broken nginx
  // from hanging the test.
  for (int waits = 0; waits < 2000; ++waits) {
    int status = 0;
    // WNOHANG only asks whether nginx has ended. If it has, it is reaped here, and pid_ must be
    // reset so that Stop doesn't signal a number the system may give to another process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (Accepts(port)) {
      port_ = port;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // 2000 waits of 10 ms, about 20 s, passed without a connection; the child is still running, so
  // it is ended before the next attempt.
  Stop();
  return false;
}

void NginxProcess::Stop() {
  // Makes a second call harmless, and keeps -1 from reaching kill, which would take it as every
  // process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Reads the file anew at each call, so it shows what nginx has written so far; with no file there
// the result is empty.
std::string NginxProcess::ErrorLog() const {
  std::ifstream in(folder_ / "error.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vorel::testing
