// What the server's workers share (ServerCore): the options, the handler,
// the log, the listening sockets and the accepting thread, the worker
// threads with their event loops, the pool that runs the posts, the
// connections alive and the stop.
// Private to the server's files (server*.cpp), the only ones that see Beast
// and Asio. Start, BeginStop and Join may be called from any thread but a
// worker's; the accepting thread alone uses the listeners and signals.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http/file_backed_texts.h"
#include "http/log_files.h"
#include "http/log_throttle.h"
#include "http/server.h"
#include "http/server_listen.h"
#include "http/write_pool.h"

namespace vorel::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

class Session;

// Opens `acceptor` and binds it to the address at `port`, reusing the
// address, an IPv6 one for IPv6 only. Throws ListenError (server_listen.h).
void BindListener(tcp::acceptor& acceptor, const std::string& address, unsigned short port);

// What a connection is doing, for what a stop says it cut.
enum class Activity : std::size_t { kReading, kAnswering, kLingering, kWriting };
constexpr std::size_t kActivities = 4;

// Everything the server shares between its workers.
class ServerCore {
 public:
  explicit ServerCore(ServerOptions options)
      : options_(std::move(options)),
        handler_(SiteFiles(options_.site_dir, options_.data_dir), options_.runner),
        log_(options_.log ? options_.log : std::make_shared<LogFiles>()),
        threads_wanted_(options_.threads > 0
                            ? options_.threads
                            : std::max(4, static_cast<int>(std::thread::hardware_concurrency()))),
        write_pool_(std::max(1, options_.write_threads), options_.max_waiting_writes),
        accept_ioc_(1),
        signals_(accept_ioc_) {
    workers_.reserve(static_cast<std::size_t>(threads_wanted_));
    for (int i = 0; i < threads_wanted_; ++i) {
      workers_.push_back(std::make_unique<Worker>());
    }
  }

  void Start();
  void RunUntilSignalled();
  void BeginStop();
  void Join();
  unsigned short port() const { return port_; }
  unsigned short side_port(std::size_t index) const { return side_ports_.at(index); }

  const ServerOptions& options() const { return options_; }
  const RequestHandler& handler() const { return handler_; }
  FileBackedTexts& file_backed_texts() { return file_backed_texts_; }
  WritePool& write_pool() { return write_pool_; }
  bool stopping() const { return stopping_.load(); }
  ServerLog& log() const { return *log_; }

  void Register(Session* session, std::weak_ptr<Session> handle);
  void Unregister(Session* session);
  // A connection the stop closed at its deadline. Any thread.
  void CountCutByStop(Activity what);

 private:
  // One worker thread and the connections it serves: each connection lives
  // on one worker, so a worker's steps never wait for another's.
  struct Worker {
    asio::io_context ioc{1};
    // Keeps an idle worker running until the server stops accepting.
    asio::executor_work_guard<asio::io_context::executor_type> keep_running =
        asio::make_work_guard(ioc);
  };

  // One listening socket, with the timer that spaces out retries after an
  // accept error.
  struct Listener {
    explicit Listener(asio::io_context& ioc) : acceptor(ioc), retry(ioc) {}
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    const SideListener* side = nullptr;  // one of options_.side_listeners; null: the board's
  };

  // Returns the port listened on.
  unsigned short Listen(const std::string& address, unsigned short port, const SideListener* side);
  void DoAccept(Listener& listener);
  void OnAccept(Listener& listener, beast::error_code ec, tcp::socket socket);
  void RunLoop(asio::io_context& ioc);
  void AwaitSignal();
  void LogStopCuts() const;

  // Constant after construction.
  const ServerOptions options_;
  const RequestHandler handler_;
  const std::shared_ptr<ServerLog> log_;  // thread-safe
  const int threads_wanted_;
  FileBackedTexts file_backed_texts_;  // thread-safe
  WritePool write_pool_;               // thread-safe; its jobs end before the workers

  std::mutex sessions_mu_;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions_;  // guarded by sessions_mu_

  // Accepting and signals run on their own thread, so a worker busy with a
  // page never holds up new connections. Used on that thread only.
  asio::io_context accept_ioc_;
  // Keeps the accepting thread running until the stop has closed the
  // listeners: an accept that sees the stop begun takes no next one, and
  // the thread must not end before the stop's own step has run there.
  asio::executor_work_guard<asio::io_context::executor_type> accepting_ =
      asio::make_work_guard(accept_ioc_);
  std::vector<std::unique_ptr<Listener>> listeners_;  // fixed after Start
  asio::signal_set signals_;
  std::size_t next_worker_ = 0;  // round-robin over workers_
  LogThrottle accept_errors_{std::chrono::minutes(1)};

  std::vector<std::unique_ptr<Worker>> workers_;  // fixed after construction

  std::atomic<bool> stopping_{false};
  std::array<std::atomic<long long>, kActivities> cut_by_stop_{};  // by Activity
  unsigned short port_ = 0;                                        // set by Start
  std::vector<unsigned short> side_ports_;                         // set by Start

  std::mutex join_mu_;
  std::vector<std::thread> threads_;  // guarded by join_mu_
};

}  // namespace vorel::http
