#include "http/server.h"

#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <csignal>

#include "http/log_files.h"
#include "http/server_core.h"
#include "http/server_session.h"

namespace vorel::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

void AppendNumber(long long number, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// Seconds in their shortest decimal form: "10", "0.2".
void AppendSeconds(std::chrono::milliseconds duration, std::string& out) {
  char digits[32];
  const double seconds = static_cast<double>(duration.count()) / 1000.0;
  out.append(digits, std::to_chars(digits, digits + sizeof digits, seconds).ptr);
}

// A send to a connection the client has closed must fail with EPIPE on a
// worker, not end the process; sendfile, unlike send, takes no flag for it.
void BlockBrokenPipeSignal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// A write past the process's file-size limit (RLIMIT_FSIZE) must fail
// with EFBIG, which the database reports as a full disk (a save answers
// 503), not end the process with SIGXFSZ.
void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace

void ServerCore::Register(Session* session, std::weak_ptr<Session> handle) {
  std::lock_guard lock(sessions_mu_);
  sessions_.emplace(session, std::move(handle));
}

void ServerCore::Unregister(Session* session) {
  std::lock_guard lock(sessions_mu_);
  sessions_.erase(session);
}

unsigned short ServerCore::Listen(const std::string& address, unsigned short port,
                                  const SideListener* side) {
  auto listener = std::make_unique<Listener>(accept_ioc_);
  listener->side = side;
  tcp::acceptor& acceptor = listener->acceptor;
  BindListener(acceptor, address, port);
  acceptor.listen(asio::socket_base::max_listen_connections);
  const unsigned short bound = acceptor.local_endpoint().port();
  listeners_.push_back(std::move(listener));
  return bound;
}

void ServerCore::Start() {
  IgnoreFileSizeSignal();
  // Port 0 takes a free port for the first address; the others share it.
  for (const std::string& address : options_.addresses) {
    port_ = Listen(address, port_ == 0 ? options_.port : port_, nullptr);
  }
  for (const SideListener& side : options_.side_listeners) {
    side_ports_.push_back(Listen(side.address, side.port, &side));
  }
  for (const std::unique_ptr<Listener>& listener : listeners_) {
    asio::post(accept_ioc_, [this, l = listener.get()] { DoAccept(*l); });
  }
  std::lock_guard lock(join_mu_);
  threads_.reserve(workers_.size() + 1);
  threads_.emplace_back([this] { RunLoop(accept_ioc_); });
  for (const std::unique_ptr<Worker>& worker : workers_) {
    threads_.emplace_back([this, ioc = &worker->ioc] {
      BlockBrokenPipeSignal();
      RunLoop(*ioc);
    });
  }
}

void ServerCore::RunLoop(asio::io_context& ioc) {
  while (true) {
    try {
      ioc.run();
      return;
    } catch (const std::exception& e) {
      log_->Report(Severity::kError, std::string("worker error: ") + e.what());
    }
  }
}

void ServerCore::DoAccept(Listener& listener) {
  Worker& worker = *workers_[next_worker_];
  next_worker_ = (next_worker_ + 1) % workers_.size();
  listener.acceptor.async_accept(
      worker.ioc, beast::bind_front_handler(&ServerCore::OnAccept, this, std::ref(listener)));
}

void ServerCore::OnAccept(Listener& listener, beast::error_code ec, tcp::socket socket) {
  if (stopping() || !listener.acceptor.is_open()) return;
  if (ec) {
    // Out of descriptors and the like: wait a moment rather than spin, and
    // say so once a minute while it lasts rather than at every retry.
    const std::string line =
        accept_errors_.Pass("accept error: " + ec.message(), LogThrottle::Clock::now());
    if (!line.empty()) log_->Report(Severity::kError, line);
    listener.retry.expires_after(std::chrono::milliseconds(50));
    listener.retry.async_wait([this, &listener](beast::error_code wait_ec) {
      if (!wait_ec && !stopping()) DoAccept(listener);
    });
    return;
  }
  // A reply goes out in several sends; without this the last short segment
  // of each can wait for the client's delayed acknowledgement.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<Session>(std::move(socket), *this, listener.side)->Start();
  DoAccept(listener);
}

void ServerCore::RunUntilSignalled() {
  asio::post(accept_ioc_, [this] {
    if (stopping()) return;
    signals_.add(SIGINT);
    signals_.add(SIGTERM);
    signals_.add(SIGHUP);
    AwaitSignal();
    if (options_.on_ready) options_.on_ready();
  });
  Join();
}

// SIGHUP reopens the log's files (logrotate moved them) and waits on;
// SIGINT and SIGTERM stop.
void ServerCore::AwaitSignal() {
  signals_.async_wait([this](beast::error_code ec, int signal) {
    if (ec) return;
    if (signal == SIGHUP) {
      log_->Reopen();
      return AwaitSignal();
    }
    if (options_.on_stop_signal) options_.on_stop_signal();
    BeginStop();
  });
}

void ServerCore::BeginStop() {
  if (stopping_.exchange(true)) return;
  const auto deadline = std::chrono::steady_clock::now() + options_.stop_timeout;
  asio::post(accept_ioc_, [this] {
    beast::error_code ignored;
    for (const std::unique_ptr<Listener>& listener : listeners_) {
      listener->acceptor.close(ignored);
      listener->retry.cancel();
    }
    signals_.cancel(ignored);
    signals_.clear(ignored);
    // No connection comes after this: a worker ends once its own have.
    for (const std::unique_ptr<Worker>& worker : workers_) worker->keep_running.reset();
    accepting_.reset();
  });
  // Posted outside the lock: the last reference to a session may go here,
  // and its destructor takes the lock.
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(sessions_mu_);
    live.reserve(sessions_.size());
    for (const auto& [session, handle] : sessions_) {
      if (std::shared_ptr<Session> held = handle.lock()) live.push_back(std::move(held));
    }
  }
  for (const std::shared_ptr<Session>& session : live) {
    asio::post(session->get_executor(), [session, deadline] { session->StopBy(deadline); });
  }
}

void ServerCore::Join() {
  std::lock_guard lock(join_mu_);
  if (threads_.empty()) return;
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  write_pool_.Finish();  // idle by now: a worker ends only once its saves came back
  LogStopCuts();
}

void ServerCore::CountCutByStop(Activity what) {
  cut_by_stop_[static_cast<std::size_t>(what)].fetch_add(1, std::memory_order_relaxed);
}

// "stop: closed 3 connections still reading a request after 10 s"
void ServerCore::LogStopCuts() const {
  constexpr std::array<std::string_view, kActivities> kWhat{
      "still reading a request", "still sending an answer", "still draining a refused request",
      "still waiting for a save"};
  for (std::size_t i = 0; i < kActivities; ++i) {
    const long long closed = cut_by_stop_[i].load(std::memory_order_relaxed);
    if (closed == 0) continue;
    std::string line = "stop: closed ";
    AppendNumber(closed, line);
    line.append(closed == 1 ? " connection " : " connections ");
    line.append(kWhat[i]);
    line.append(" after ");
    AppendSeconds(options_.stop_timeout, line);
    line.append(" s");
    log_->Report(Severity::kWarning, line);
  }
}

Server::Server(ServerOptions options) : core_(std::make_unique<ServerCore>(std::move(options))) {}

Server::~Server() { Stop(); }

void Server::Start() { core_->Start(); }

unsigned short Server::port() const { return core_->port(); }

unsigned short Server::side_port(std::size_t index) const { return core_->side_port(index); }

void Server::RunUntilSignalled() { core_->RunUntilSignalled(); }

void Server::Stop() {
  core_->BeginStop();
  core_->Join();
}

}  // namespace vorel::http
