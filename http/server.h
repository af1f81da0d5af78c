// The HTTP/1.1 page host: listens on one or more addresses, reads requests with
// keep-alive, size limits and timeouts, answers each through the request
// handler on a fixed pool of worker threads (each connection stays on one,
// dealt out in turn; accepting has a thread of its own; a post runs on a
// small pool of its own and answers on its connection's worker), logs an access line
// per request and a report per failure, and stops gracefully within a
// bound. Start, Stop, port and RunUntilSignalled may be called from any
// thread but a worker's.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/reply.h"
#include "http/request_handler.h"
#include "http/server_client_address.h"
#include "http/server_log.h"

namespace vorel::http {

// What answers every request on a listener of its own: no board page, no
// static file, only what the handler makes (the metrics, a console).
using SideHandler = std::function<Reply(const IncomingRequest&)>;

// A listener beside the board's, on an address and port of its own (an IPv6
// one takes IPv6 only), with its own handler, which may run on many threads
// at once; a POST runs on the write pool. Its connections and requests are
// not the board's: they are left out of the request figures, and are read,
// limited and written as the board's are, logged only when asked.
struct SideListener {
  std::string address;
  unsigned short port = 0;  // 0 takes a free port; see Server::side_port()
  SideHandler handler;
  bool logs_requests = true;
  // Every request of it may wait (for the database, a commit): all run on
  // the write pool, as posts do, so none holds up a worker's connections.
  bool may_wait = false;
};

struct ServerOptions {
  // Each is listened on, at one port; an IPv6 address takes IPv6 only.
  std::vector<std::string> addresses = {"127.0.0.1"};
  unsigned short port = 8080;  // 0 takes a free port (the first address's); see Server::port()
  std::filesystem::path site_dir;
  std::filesystem::path data_dir;  // never served, even inside the site folder
  int threads = 0;                 // 0: max(4, hardware threads)
  std::size_t max_header_bytes = 16 * 1024;
  std::size_t max_body_bytes = 1 << 20;
  // The longest a connection may take to send one request, waiting included:
  // an idle keep-alive connection is closed after it, as is a slow one.
  std::chrono::seconds read_timeout{30};
  // The longest a stop waits for the connections under way (a request being
  // read, a page, an answer being sent) before it closes them.
  std::chrono::milliseconds stop_timeout{10'000};
  // Pages that may write (every POST) run on threads of their own, so a
  // save waiting for its commit holds up no other connection; beyond this
  // many waiting for a thread, a post is answered 503 with Retry-After.
  // Saves under way at once share one commit, so the threads bound how
  // many a commit holds; a thread waiting for its commit costs little.
  int write_threads = 64;
  std::size_t max_waiting_writes = 256;
  PageRunner runner = RunPageScript;
  // Listeners of their own beside the board's addresses (never on its port).
  std::vector<SideListener> side_listeners;
  // Where access lines and reports go; empty: LogFiles on standard error.
  // SIGHUP (while RunUntilSignalled) reopens its files.
  std::shared_ptr<ServerLog> log;
  // How access lines are written (the log's reports follow its own setting).
  LogFormat log_format = LogFormat::kCombined;
  // Peers whose X-Forwarded-For names the client (server_client_address.h).
  TrustedProxies trusted_proxies;
  // Called on the accepting thread by RunUntilSignalled: on_ready once
  // SIGINT and SIGTERM would stop the server gracefully (announce it then,
  // so a stop that follows at once is a graceful one), on_stop_signal once
  // such a signal came, before stopping begins.
  std::function<void()> on_ready;
  std::function<void()> on_stop_signal;
};

class ServerCore;

class Server {
 public:
  // Throws std::runtime_error when the site folder does not exist.
  explicit Server(ServerOptions options);
  ~Server();  // stops first when running
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds, listens and starts the workers; throws ListenError
  // (server_listen.h) when an address and the port can't be had. From then
  // on the process ignores SIGXFSZ: a write past its file-size limit fails
  // as a full disk. REQUIRES: called once.
  void Start();
  // The port listened on. REQUIRES: Start() returned.
  unsigned short port() const;
  // The port side listener `index` listens on. REQUIRES: Start() returned.
  unsigned short side_port(std::size_t index) const;
  // Blocks until Stop() is called or the process gets SIGINT or SIGTERM,
  // then stops as Stop() does; SIGHUP meanwhile reopens the log's files.
  void RunUntilSignalled();
  // Stops accepting, closes idle connections, lets the connections under
  // way (a request being read, a page, an answer being sent) finish for up
  // to the stop timeout, closes those left and logs how many, and returns
  // when the workers have ended.
  void Stop();

 private:
  std::unique_ptr<ServerCore> core_;
};

}  // namespace vorel::http
