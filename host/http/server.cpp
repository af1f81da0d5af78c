#include "host/http/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/http/access_log.h"
#include "host/http/file_backed_texts.h"
#include "host/http/host_pages.h"
#include "host/http/log_files.h"
#include "host/http/log_time.h"
#include "host/http/request_framing.h"
#include "host/http/response_assembly.h"

namespace vorel::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

// How long a connection that is closed after an error reply may go on
// sending before it is cut, and how much of it is read and dropped.
constexpr std::chrono::seconds kLingerTimeout{5};
constexpr std::size_t kLingerBytes = 4 << 20;

std::string_view ToStd(beast::string_view text) { return {text.data(), text.size()}; }

HttpMethod MethodOf(bhttp::verb verb) {
  switch (verb) {
    case bhttp::verb::get:
      return HttpMethod::kGet;
    case bhttp::verb::head:
      return HttpMethod::kHead;
    case bhttp::verb::post:
      return HttpMethod::kPost;
    default:
      return HttpMethod::kOther;
  }
}

using RequestParser = bhttp::request_parser<bhttp::string_body>;

// The fields that frame a parsed request header; `joined` holds the
// Transfer-Encoding values when there are several.
FramingFields FramingOf(const RequestParser& parser, std::string& joined) {
  const auto& request = parser.get();
  FramingFields fields;
  fields.version = static_cast<int>(request.version());
  fields.read_as_chunked = parser.chunked();
  for (const auto& field : request) {
    switch (field.name()) {
      case bhttp::field::host:
        ++fields.host_fields;
        break;
      case bhttp::field::content_length:
        ++fields.content_length_fields;
        break;
      case bhttp::field::transfer_encoding:
        if (++fields.transfer_encoding_fields == 1) {
          fields.transfer_encoding = ToStd(field.value());
        } else {
          if (fields.transfer_encoding_fields == 2) joined.assign(fields.transfer_encoding);
          joined.push_back(',');
          joined.append(ToStd(field.value()));
          fields.transfer_encoding = joined;
        }
        break;
      default:
        break;
    }
  }
  return fields;
}

// The Date header's text, made once a second per worker.
std::string_view CurrentHttpDate() {
  thread_local std::time_t made_for = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != made_for || text.empty()) {
    made_for = now;
    text = DateTime::FromUnixSeconds(static_cast<std::int64_t>(now)).ToHttpDate();
  }
  return text;
}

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

}  // namespace

class Session;

// The peer's address as text ("127.0.0.1", "::1"); an IPv4 peer on an IPv6
// socket reads as IPv4. Empty when the socket no longer knows it.
std::string PeerAddressOf(const tcp::socket& socket) {
  beast::error_code ec;
  asio::ip::address address = socket.remote_endpoint(ec).address();
  if (ec) return {};
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address.to_string();
}

// What a connection is doing, for what a stop says it cut.
enum class Activity : std::size_t { kReading, kAnswering, kLingering };
constexpr std::size_t kActivities = 3;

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

  const ServerOptions& options() const { return options_; }
  const RequestHandler& handler() const { return handler_; }
  FileBackedTexts& file_backed_texts() { return file_backed_texts_; }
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
  };

  void Listen(const std::string& address);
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

  std::mutex sessions_mu_;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions_;  // guarded by sessions_mu_

  // Accepting and signals run on their own thread, so a worker busy with a
  // page never holds up new connections. Used on that thread only.
  asio::io_context accept_ioc_;
  std::vector<std::unique_ptr<Listener>> listeners_;  // fixed after Start
  asio::signal_set signals_;
  std::size_t next_worker_ = 0;  // round-robin over workers_

  std::vector<std::unique_ptr<Worker>> workers_;  // fixed after construction

  std::atomic<bool> stopping_{false};
  std::array<std::atomic<long long>, kActivities> cut_by_stop_{};  // by Activity
  unsigned short port_ = 0;                                        // set by Start

  std::mutex join_mu_;
  std::vector<std::thread> threads_;  // guarded by join_mu_
};

// One connection: reads a request, answers it, and reads the next while the
// connection is kept alive. Its steps run on its worker's thread, one at a time.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, ServerCore& core)
      : stream_(std::move(socket)),
        core_(core),
        write_timer_(stream_.get_executor()),
        stop_timer_(stream_.get_executor()),
        peer_address_(PeerAddressOf(stream_.socket())) {}
  ~Session() { core_.Unregister(this); }

  void Start() {
    core_.Register(this, weak_from_this());
    asio::dispatch(stream_.get_executor(),
                   beast::bind_front_handler(&Session::DoReadHeader, shared_from_this()));
  }

  auto get_executor() { return stream_.get_executor(); }

  // The server stops: a connection waiting for a request that has not
  // begun is closed now, any other one at `deadline` if it is still open.
  void StopBy(std::chrono::steady_clock::time_point deadline);

 private:
  void DoReadHeader();
  void OnReadHeader(beast::error_code ec, std::size_t bytes);
  void DoContinue();
  void DoReadBody();
  void OnReadBody(beast::error_code ec, std::size_t bytes);
  void Respond();
  void RespondWithHostPage(HttpStatus status, std::string_view message, std::string detail);
  void DoWrite();
  void WriteNextSegment();
  void OnSegmentWritten(beast::error_code ec, std::size_t bytes);
  void SendFileSegment();
  void SetCorked(bool corked);
  void OnWrite(beast::error_code ec, std::size_t bytes);
  void DoLinger();
  void OnLinger(beast::error_code ec, std::size_t bytes);
  void Close();
  void OnStopDeadline();
  // The one funnel for a failed read or write.
  void Fail(beast::error_code ec);
  void LogRequest();

  beast::tcp_stream stream_;
  ServerCore& core_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::string joined_codings_;
  std::string joined_cookies_;
  std::string target_path_;  // of an absolute-form target
  Reply reply_;
  std::string head_;
  // A reply goes out as segments in order: runs of memory pieces in one
  // gathered write, and large cached texts sent from their files.
  struct Segment {
    std::size_t first_part = 0;  // a run: parts_[first_part, end_part)
    std::size_t end_part = 0;
    std::shared_ptr<const TextFile> file;  // set for a piece sent from its file
    std::string_view text;                 // that piece in memory, should sendfile fail
  };
  std::vector<asio::const_buffer> parts_;  // the runs' pieces: head_ and reply_'s body
  std::vector<Segment> segments_;
  std::size_t segment_ = 0;    // the one being written
  std::size_t file_sent_ = 0;  // bytes of a file segment sent so far
  std::size_t sent_ = 0;       // bytes of the reply sent so far, head included
  // Cuts a write with file segments at its deadline (the stream's own
  // expiry covers its writes, not the waits between sendfile calls).
  asio::steady_timer write_timer_;
  std::uint64_t write_number_ = 0;
  bool writing_ = false;
  bool sends_files_ = false;  // the write under way has file segments
  bool keep_alive_ = false;
  bool head_only_ = false;
  bool linger_after_write_ = false;
  bool waiting_for_request_ = false;
  Activity activity_ = Activity::kReading;
  asio::steady_timer stop_timer_;
  const std::string peer_address_;               // as text
  std::string client_address_;                   // of the request: the peer's, or a forwarded one
  std::vector<std::string_view> forwarded_for_;  // the request's X-Forwarded-For fields
  std::size_t lingered_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::array<char, 4096> discard_{};
};

void Session::DoReadHeader() {
  if (core_.stopping()) return Close();
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(core_.options().max_header_bytes));
  parser_->body_limit(core_.options().max_body_bytes);
  stream_.expires_after(core_.options().read_timeout);
  waiting_for_request_ = true;
  activity_ = Activity::kReading;
  bhttp::async_read_header(stream_, buffer_, *parser_,
                           beast::bind_front_handler(&Session::OnReadHeader, shared_from_this()));
}

void Session::OnReadHeader(beast::error_code ec, std::size_t) {
  waiting_for_request_ = false;
  started_ = std::chrono::steady_clock::now();
  client_address_ = peer_address_;
  if (ec) return Fail(ec);
  if (!core_.options().trusted_proxies.empty()) {
    forwarded_for_.clear();
    const auto fields = parser_->get().equal_range("X-Forwarded-For");
    for (auto it = fields.first; it != fields.second; ++it)
      forwarded_for_.push_back(ToStd(it->value()));
    client_address_ = ClientAddress(peer_address_, forwarded_for_, core_.options().trusted_proxies);
  }
  // Refused before any of the body is read: read to a wrong end, the rest
  // of it would be taken for the next request.
  if (std::optional<FramingRefusal> refusal = CheckFraming(FramingOf(*parser_, joined_codings_))) {
    return RespondWithHostPage(refusal->status, refusal->message, std::string(refusal->detail));
  }
  if (parser_->is_done()) return Respond();
  const auto& request = parser_->get();
  if (beast::iequals(request[bhttp::field::expect], "100-continue")) return DoContinue();
  DoReadBody();
}

void Session::DoContinue() {
  static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      if (ec) return self->Fail(ec);
                      self->DoReadBody();
                    });
}

void Session::DoReadBody() {
  bhttp::async_read(stream_, buffer_, *parser_,
                    beast::bind_front_handler(&Session::OnReadBody, shared_from_this()));
}

void Session::OnReadBody(beast::error_code ec, std::size_t) {
  if (ec) return Fail(ec);
  Respond();
}

void Session::Respond() {
  const auto& request = parser_->get();
  IncomingRequest incoming;
  incoming.method = MethodOf(request.method());
  incoming.target = ToStd(request.target());
  if (!incoming.target.empty() && incoming.target.front() != '/') {
    if (std::optional<std::string> path = PathOfAbsoluteTarget(incoming.target)) {
      target_path_ = std::move(*path);
      incoming.target = target_path_;
    }
  }
  incoming.content_type = ToStd(request[bhttp::field::content_type]);
  const auto cookies = request.equal_range(bhttp::field::cookie);
  if (cookies.first != cookies.second && std::next(cookies.first) != cookies.second) {
    joined_cookies_.clear();
    for (auto it = cookies.first; it != cookies.second; ++it) {
      if (!joined_cookies_.empty()) joined_cookies_.append("; ");
      joined_cookies_.append(ToStd(it->value()));
    }
    incoming.cookie = joined_cookies_;
  } else if (cookies.first != cookies.second) {
    incoming.cookie = ToStd(cookies.first->value());
  }
  incoming.body = request.body();
  incoming.accepts_gzip = AcceptsGzip(ToStd(request[bhttp::field::accept_encoding]));
  incoming.client_address = client_address_;
  incoming.host = ToStd(request[bhttp::field::host]);
  incoming.origin = ToStd(request["Origin"]);
  incoming.referer = ToStd(request[bhttp::field::referer]);
  incoming.user_agent = ToStd(request[bhttp::field::user_agent]);

  reply_ = core_.handler().Handle(incoming);
  keep_alive_ = request.keep_alive() && !core_.stopping();
  head_only_ = incoming.method == HttpMethod::kHead;
  linger_after_write_ = false;
  DoWrite();
}

void Session::RespondWithHostPage(HttpStatus status, std::string_view message, std::string detail) {
  reply_ = HostPage(status, message);
  reply_.log_detail = std::move(detail);
  keep_alive_ = false;
  head_only_ = false;
  linger_after_write_ = true;  // the rest of the request may still be on its way
  DoWrite();
}

void Session::DoWrite() {
  activity_ = Activity::kAnswering;
  head_.clear();
  AppendResponseHead(reply_, keep_alive_, CurrentHttpDate(), head_);
  const auto deadline = std::chrono::steady_clock::now() + core_.options().read_timeout;
  stream_.expires_at(deadline);
  // reply_ holds the pieces until OnWrite.
  parts_.clear();
  segments_.clear();
  sent_ = 0;
  std::size_t run_start = 0;
  const auto end_run = [&] {
    if (parts_.size() > run_start) segments_.push_back({run_start, parts_.size(), nullptr, {}});
    run_start = parts_.size();
  };
  // A large shared text (a cached page or its gzip form) goes by sendfile.
  const auto add_piece = [&](std::string_view text,
                             const std::shared_ptr<const std::string>& shared) {
    if (auto file = core_.file_backed_texts().FileFor(shared)) {
      end_run();
      segments_.push_back({run_start, run_start, std::move(file), text});
    } else {
      parts_.push_back(asio::buffer(text.data(), text.size()));
    }
  };
  parts_.push_back(asio::buffer(head_));
  if (!head_only_) {
    if (reply_.encoded_body) {
      add_piece(*reply_.encoded_body, reply_.encoded_body);
    } else {
      for (const BodyChunks::Chunk& chunk : reply_.body.chunks())
        add_piece(chunk.text(), chunk.shared);
    }
  }
  end_run();
  ++write_number_;
  writing_ = true;
  sends_files_ = segments_.size() > 1 || segments_.front().file;
  if (sends_files_) {
    // The head and the pieces around a file leave in full segments.
    SetCorked(true);
    write_timer_.expires_at(deadline);
    write_timer_.async_wait(
        [self = shared_from_this(), number = write_number_](beast::error_code ec) {
          if (ec || !self->writing_ || self->write_number_ != number) return;
          beast::error_code ignored;
          self->stream_.socket().cancel(ignored);
        });
  }
  segment_ = 0;
  WriteNextSegment();
}

void Session::WriteNextSegment() {
  if (segment_ == segments_.size()) return OnWrite({}, 0);
  const Segment& segment = segments_[segment_];
  if (segment.file) {
    file_sent_ = 0;
    return SendFileSegment();
  }
  asio::async_write(stream_,
                    std::span<const asio::const_buffer>(parts_.data() + segment.first_part,
                                                        segment.end_part - segment.first_part),
                    [self = shared_from_this()](beast::error_code ec, std::size_t bytes) {
                      self->OnSegmentWritten(ec, bytes);
                    });
}

void Session::OnSegmentWritten(beast::error_code ec, std::size_t bytes) {
  sent_ += bytes;
  if (ec) return OnWrite(ec, 0);
  ++segment_;
  WriteNextSegment();
}

// Sends what the socket takes now and waits for room for the rest; a
// failing sendfile leaves the rest of the piece to a write from memory.
void Session::SendFileSegment() {
  const Segment& segment = segments_[segment_];
  tcp::socket& socket = stream_.socket();
  beast::error_code ec;
  socket.native_non_blocking(true, ec);
  while (!ec && file_sent_ < segment.file->size()) {
    off_t offset = static_cast<off_t>(file_sent_);
    const ssize_t sent = ::sendfile(socket.native_handle(), segment.file->fd(), &offset,
                                    segment.file->size() - file_sent_);
    if (sent > 0) {
      file_sent_ += static_cast<std::size_t>(sent);
      sent_ += static_cast<std::size_t>(sent);
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return socket.async_wait(tcp::socket::wait_write,
                               [self = shared_from_this()](beast::error_code wait_ec) {
                                 if (wait_ec) return self->OnWrite(wait_ec, 0);
                                 self->SendFileSegment();
                               });
    } else {
      break;
    }
  }
  if (file_sent_ == segment.file->size()) return OnSegmentWritten({}, 0);
  const std::string_view rest = segment.text.substr(file_sent_);
  asio::async_write(stream_, asio::buffer(rest.data(), rest.size()),
                    [self = shared_from_this()](beast::error_code write_ec, std::size_t bytes) {
                      self->OnSegmentWritten(write_ec, bytes);
                    });
}

// While corked, the kernel holds back partial segments until uncorked.
void Session::SetCorked(bool corked) {
  const int value = corked ? 1 : 0;
  ::setsockopt(stream_.socket().native_handle(), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

void Session::OnWrite(beast::error_code ec, std::size_t) {
  writing_ = false;
  if (sends_files_) {
    SetCorked(false);  // sends what is left
    write_timer_.cancel();
    sends_files_ = false;
  }
  segments_.clear();  // lets go of the files
  LogRequest();
  if (ec) return Fail(ec);
  if (linger_after_write_) return DoLinger();
  if (!keep_alive_) return Close();
  reply_ = Reply();
  DoReadHeader();
}

// Closing at once with unread bytes from the client would reset the
// connection and could lose the reply it has not read yet; so the sending
// side is shut, and what the client still sends is read and dropped for a
// while.
void Session::DoLinger() {
  activity_ = Activity::kLingering;
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(
      std::min<std::chrono::steady_clock::duration>(kLingerTimeout, core_.options().read_timeout));
  stream_.async_read_some(asio::buffer(discard_),
                          beast::bind_front_handler(&Session::OnLinger, shared_from_this()));
}

void Session::OnLinger(beast::error_code ec, std::size_t bytes) {
  lingered_ += bytes;
  if (ec || lingered_ > kLingerBytes) return Close();
  stream_.async_read_some(asio::buffer(discard_),
                          beast::bind_front_handler(&Session::OnLinger, shared_from_this()));
}

void Session::Close() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
  stop_timer_.cancel();
}

void Session::StopBy(std::chrono::steady_clock::time_point deadline) {
  if (!stream_.socket().is_open()) return;
  if (waiting_for_request_ && buffer_.size() == 0) return stream_.cancel();
  stop_timer_.expires_at(deadline);
  // Holds the session weakly: one that ends first ends its timer with it.
  stop_timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (ec) return;
    if (std::shared_ptr<Session> self = weak.lock()) self->OnStopDeadline();
  });
}

void Session::OnStopDeadline() {
  if (!stream_.socket().is_open()) return;
  core_.CountCutByStop(activity_);
  Close();  // what is under way ends with an error, as for a broken connection
}

void Session::Fail(beast::error_code ec) {
  if (ec == bhttp::error::header_limit) {
    return RespondWithHostPage(
        HttpStatus::kPayloadTooLarge, kHeaderTooLargeMessage,
        "request header exceeds " + std::to_string(core_.options().max_header_bytes) + " bytes");
  }
  if (ec == bhttp::error::body_limit) {
    return RespondWithHostPage(
        HttpStatus::kPayloadTooLarge, kBodyTooLargeMessage,
        "request body exceeds " + std::to_string(core_.options().max_body_bytes) + " bytes");
  }
  const bool ended = ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
                     ec == asio::error::eof || ec == beast::error::timeout ||
                     ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
                     ec == asio::error::broken_pipe;
  if (ended) return Close();
  // A request that could not be parsed gets a 400; any other failure of the
  // connection just closes it.
  if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) {
    return RespondWithHostPage(HttpStatus::kBadRequest, kUnreadableRequestMessage,
                               "unreadable request: " + ec.message());
  }
  core_.log().Report(Severity::kWarning, "connection error: " + ec.message());
  Close();
}

void Session::LogRequest() {
  AccessRecord record;
  record.client_address = client_address_;
  record.time = AccessLogTimeNow();
  // The request line is known once it was read, even when the header then
  // failed; the other fields once the header was.
  if (parser_) {
    const auto& request = parser_->get();
    record.method = ToStd(request.method_string());
    record.target = ToStd(request.target());
    record.version = static_cast<int>(request.version());
    record.referer = ToStd(request[bhttp::field::referer]);
    record.user_agent = ToStd(request[bhttp::field::user_agent]);
  }
  record.status = static_cast<int>(reply_.status);
  record.body_bytes = sent_ > head_.size() ? sent_ - head_.size() : 0;
  record.microseconds =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - started_)
                                     .count());
  std::string line;
  AppendAccessLine(record, line);
  core_.log().Access(line);
  if (!reply_.log_detail.empty()) {
    // The server's failures are errors; a request refused for what it is
    // (too large, unreadable, a bad form) is the client's, a notice.
    std::string report;
    report.append(record.method.empty() ? std::string_view("-") : record.method);
    report.push_back(' ');
    report.append(record.target.empty() ? std::string_view("-") : record.target);
    report.append(": ");
    report.append(reply_.log_detail);
    core_.log().Report(record.status >= 500 ? Severity::kError : Severity::kNotice, report);
  }
}

void ServerCore::Register(Session* session, std::weak_ptr<Session> handle) {
  std::lock_guard lock(sessions_mu_);
  sessions_.emplace(session, std::move(handle));
}

void ServerCore::Unregister(Session* session) {
  std::lock_guard lock(sessions_mu_);
  sessions_.erase(session);
}

void ServerCore::Listen(const std::string& address) {
  // Port 0 takes a free port for the first address; the others share it.
  const tcp::endpoint endpoint(asio::ip::make_address(address),
                               listeners_.empty() ? options_.port : port_);
  auto listener = std::make_unique<Listener>(accept_ioc_);
  tcp::acceptor& acceptor = listener->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  // "::" beside "0.0.0.0" on one port: each socket takes its own family.
  if (endpoint.protocol() == tcp::v6()) acceptor.set_option(asio::ip::v6_only(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor.local_endpoint().port();
  listeners_.push_back(std::move(listener));
}

void ServerCore::Start() {
  for (const std::string& address : options_.addresses) Listen(address);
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
    // Out of descriptors and the like: wait a moment rather than spin.
    log_->Report(Severity::kError, "accept error: " + ec.message());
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
  std::make_shared<Session>(std::move(socket), *this)->Start();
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
  LogStopCuts();
}

void ServerCore::CountCutByStop(Activity what) {
  cut_by_stop_[static_cast<std::size_t>(what)].fetch_add(1, std::memory_order_relaxed);
}

// "stop: closed 3 connections still reading a request after 10 s"
void ServerCore::LogStopCuts() const {
  constexpr std::array<std::string_view, kActivities> kWhat{
      "still reading a request", "still sending an answer", "still draining a refused request"};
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

void Server::RunUntilSignalled() { core_->RunUntilSignalled(); }

void Server::Stop() {
  core_->BeginStop();
  core_->Join();
}

}  // namespace vorel::http
