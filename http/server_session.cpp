#include "http/server_session.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <string>

#include "base/ip_address.h"
#include "base/request_arrival.h"
#include "http/access_log.h"
#include "http/host_pages.h"
#include "http/json_log.h"
#include "http/log_time.h"
#include "http/request_framing.h"
#include "http/visitor_messages.h"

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
// What a post refused for a full write queue may retry after, in seconds.
constexpr std::string_view kWritesBusyRetryAfter = "2";

}  // namespace

std::string PeerAddressOf(const tcp::socket& socket) {
  beast::error_code ec;
  const asio::ip::address address = socket.remote_endpoint(ec).address();
  if (ec) return {};
  return CanonicalAddress(address.to_string()).value_or(std::string());
}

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
  if (side_ == nullptr) {
    under_way_ = true;
    kRequestsUnderWay.Add({}, 1);
  }
  ticket_ = DrawArrivalTicket();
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
  if (parser_->is_done()) return DoRespond();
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

// The answer waits for the requests this worker has read meanwhile, so one
// read of what they share (the table's version) can serve them all.
void Session::DoRespond() {
  asio::post(stream_.get_executor(),
             beast::bind_front_handler(&Session::Respond, shared_from_this()));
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
  incoming.https_by_proxy = !core_.options().trusted_proxies.empty() &&
                            core_.options().trusted_proxies.Trusts(peer_address_) &&
                            beast::iequals(request["X-Forwarded-Proto"], "https");
  incoming.host = ToStd(request[bhttp::field::host]);
  incoming.origin = ToStd(request["Origin"]);
  incoming.referer = ToStd(request[bhttp::field::referer]);
  incoming.user_agent = ToStd(request[bhttp::field::user_agent]);
  incoming.if_none_match = ToStd(request[bhttp::field::if_none_match]);
  incoming.if_modified_since = ToStd(request[bhttp::field::if_modified_since]);

  head_only_ = incoming.method == HttpMethod::kHead;
  linger_after_write_ = false;
  if (incoming.method == HttpMethod::kPost || (side_ != nullptr && side_->may_wait)) {
    return DoWritingPage(incoming);
  }
  {
    const AnsweringRequest answering(ticket_);
    reply_ = Answer(incoming);
  }
  keep_alive_ = request.keep_alive() && !core_.stopping();
  DoWrite();
}

// A post may save, and a save waits for its commit: it runs on the write
// pool, and its reply comes back to this connection's worker, which serves
// its other connections meanwhile. `incoming` views this session's request,
// which stays as it is until then.
void Session::DoWritingPage(const IncomingRequest& incoming) {
  activity_ = Activity::kWriting;
  // Keeps the worker running until the reply is back, even through a stop.
  auto worker =
      std::make_shared<asio::executor_work_guard<asio::any_io_executor>>(stream_.get_executor());
  const bool queued =
      core_.write_pool().TrySubmit([self = shared_from_this(), incoming, worker]() mutable {
        Reply reply;
        if (!self->closed_.load()) reply = self->Answer(incoming);
        // The session goes along, so its last reference never ends on this thread.
        asio::post(worker->get_executor(),
                   [self = std::move(self), reply = std::move(reply)]() mutable {
                     self->OnWritingPage(std::move(reply));
                   });
        worker->reset();
      });
  if (queued) return;
  kWritesRefused.Add({});
  Reply busy = HostPage(HttpStatus::kServiceUnavailable, kWritesBusyMessage);
  busy.retry_after = kWritesBusyRetryAfter;
  busy.log_detail = "too many saves waiting (" +
                    std::to_string(core_.options().max_waiting_writes) + "): refused";
  OnWritingPage(std::move(busy));
}

void Session::OnWritingPage(Reply reply) {
  if (!stream_.socket().is_open()) return;  // cut by a stop meanwhile
  reply_ = std::move(reply);
  keep_alive_ = parser_->get().keep_alive() && !core_.stopping();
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

void Session::OnWrite(beast::error_code ec, std::size_t) {
  writing_ = false;
  if (corked_) {
    SetCorked(false);  // sends what is left
    corked_ = false;
  }
  if (write_timer_armed_) {
    write_timer_.cancel();
    write_timer_armed_ = false;
  }
  sends_files_ = false;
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
  closed_.store(true);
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

Reply Session::Answer(const IncomingRequest& incoming) const {
  return side_ != nullptr ? side_->handler(incoming) : core_.handler().Handle(incoming);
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
  const PageKind kind =
      side_ == nullptr ? PageKindOf(record.target, record.status) : PageKind::kOther;
  if (side_ == nullptr) {
    CountRequest(kind, record.method, record.status,
                 static_cast<double>(record.microseconds) / 1e6);
  }
  // Once counted: a reader that sees none under way sees each one counted.
  if (under_way_) {
    under_way_ = false;
    kRequestsUnderWay.Add({}, -1);
  }
  if (side_ != nullptr && !side_->logs_requests) {
    return;
  }
  std::string line;
  if (core_.options().log_format == LogFormat::kJson) {
    AppendJsonAccessLine(record, PreciseLogTimeNow(),
                         kPageKindNames[static_cast<std::size_t>(kind)], line);
  } else {
    AppendAccessLine(record, line);
  }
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

}  // namespace vorel::http
