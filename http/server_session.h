// One connection (Session): reads a request, answers it through the
// handler, writes the reply (server_reply_writer.cpp) and reads the next
// while the connection is kept alive. Private to the server's files
// (server*.cpp). Its steps run on its worker's thread, one at a time.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/file_backed_texts.h"
#include "http/reply.h"
#include "http/request_tallies.h"
#include "http/server_core.h"
#include "http/server_headers.h"

namespace vorel::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

// The peer's address as text ("127.0.0.1", "::1"); an IPv4 peer on an IPv6
// socket reads as IPv4. Empty when the socket no longer knows it.
std::string PeerAddressOf(const tcp::socket& socket);

// One connection: reads a request, answers it, and reads the next while the
// connection is kept alive. Its steps run on its worker's thread, one at a time.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // `side`: the side listener it came to; null for the board's own.
  Session(tcp::socket&& socket, ServerCore& core, const SideListener* side)
      : stream_(std::move(socket)),
        core_(core),
        side_(side),
        write_timer_(stream_.get_executor()),
        stop_timer_(stream_.get_executor()),
        peer_address_(PeerAddressOf(stream_.socket())) {
    if (side_ == nullptr) kConnectionsOpen.Add({}, 1);
  }
  ~Session() {
    core_.Unregister(this);
    if (side_ == nullptr) kConnectionsOpen.Add({}, -1);
    if (under_way_) kRequestsUnderWay.Add({}, -1);
  }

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
  void DoRespond();
  void Respond();
  void DoWritingPage(const IncomingRequest& incoming);
  void OnWritingPage(Reply reply);
  void RespondWithHostPage(HttpStatus status, std::string_view message, std::string detail);
  void DoWrite();
  void WriteNextSegment();
  void OnSegmentWritten(beast::error_code ec, std::size_t bytes);
  void SendFileSegment();
  void ArmWriteTimer();
  void SetCorked(bool corked);
  void OnWrite(beast::error_code ec, std::size_t bytes);
  void DoLinger();
  void OnLinger(beast::error_code ec, std::size_t bytes);
  void Close();
  void OnStopDeadline();
  // The one funnel for a failed read or write.
  void Fail(beast::error_code ec);
  void LogRequest();
  // What answers the request: the side listener's handler, or the board's.
  Reply Answer(const IncomingRequest& incoming) const;

  beast::tcp_stream stream_;
  ServerCore& core_;
  const SideListener* const side_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::uint64_t ticket_ = 0;  // of the request read last (host/request_arrival.h)
  std::string joined_codings_;
  std::string joined_cookies_;
  std::string target_path_;  // of an absolute-form target
  Reply reply_;
  std::string head_;
  // A reply goes out as segments in order: runs of memory pieces in one
  // gathered write, and large cached texts sent from their files.
  struct Segment {
    // A run: parts_[first_part, end_part). With `file`, those are the
    // pieces the file holds, written from memory only should sendfile fail.
    std::size_t first_part = 0;
    std::size_t end_part = 0;
    std::shared_ptr<const TextFile> file;  // set for pieces sent from their file
  };
  std::vector<asio::const_buffer> parts_;  // the runs' pieces: head_ and reply_'s body
  std::vector<Segment> segments_;
  std::size_t segment_ = 0;    // the one being written
  std::size_t file_sent_ = 0;  // bytes of a file segment sent so far
  std::size_t sent_ = 0;       // bytes of the reply sent so far, head included
  // Cuts a write with file segments at its deadline (the stream's own
  // expiry covers its writes, not the waits between sendfile calls).
  asio::steady_timer write_timer_;
  std::chrono::steady_clock::time_point write_deadline_;
  std::uint64_t write_number_ = 0;
  bool writing_ = false;
  bool sends_files_ = false;          // the write under way has file segments
  bool corked_ = false;               // memory pieces follow a file: held until uncorked
  bool write_timer_armed_ = false;    // for the write under way
  bool native_non_blocking_ = false;  // the socket's own mode, set for sendfile
  bool keep_alive_ = false;
  bool head_only_ = false;
  bool linger_after_write_ = false;
  bool waiting_for_request_ = false;
  bool under_way_ = false;  // a request was read and is not yet logged
  Activity activity_ = Activity::kReading;
  // Set once the connection is closed; read by a post still waiting for
  // its thread, which then does not run.
  std::atomic<bool> closed_{false};
  asio::steady_timer stop_timer_;
  const std::string peer_address_;               // as text
  std::string client_address_;                   // of the request: the peer's, or a forwarded one
  std::vector<std::string_view> forwarded_for_;  // the request's X-Forwarded-For fields
  std::size_t lingered_ = 0;
  std::chrono::steady_clock::time_point started_;
  std::array<char, 4096> discard_{};
};

}  // namespace vorel::http
