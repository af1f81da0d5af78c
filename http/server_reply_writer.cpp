// Writing a reply (the Session's write steps): status line, headers and
// body pieces in one gathered write, large cached texts by sendfile from
// their files, under one deadline.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <span>

#include "http/response_assembly.h"
#include "http/server_session.h"

namespace vorel::http {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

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
    if (parts_.size() > run_start) segments_.push_back({run_start, parts_.size(), nullptr});
    run_start = parts_.size();
  };
  // Large shared texts (a kept page's pieces, one after another, or its
  // gzip form) go by sendfile from one file; a run not filed (yet), by the
  // files of its large pieces.
  const auto add_file_or_pieces = [&](std::span<const BodyChunks::Chunk> run,
                                      std::shared_ptr<const TextFile> file) {
    if (file) end_run();
    for (const BodyChunks::Chunk& chunk : run) {
      parts_.push_back(asio::buffer(chunk.shared->data(), chunk.shared->size()));
    }
    if (file) {
      segments_.push_back({run_start, parts_.size(), std::move(file)});
      run_start = parts_.size();
    }
  };
  const auto add_shared = [&](std::span<const BodyChunks::Chunk> run) {
    FileBackedTexts& files = core_.file_backed_texts();
    if (std::shared_ptr<const TextFile> file = files.FileFor(run); file || run.size() == 1) {
      return add_file_or_pieces(run, std::move(file));
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
      add_file_or_pieces(run.subspan(i, 1), files.FileFor(run[i].shared));
    }
  };
  parts_.push_back(asio::buffer(head_));
  if (!head_only_) {
    if (reply_.encoded_body) {
      const BodyChunks::Chunk encoded{{}, reply_.encoded_body};
      add_shared({&encoded, 1});
    } else {
      const std::vector<BodyChunks::Chunk>& chunks = reply_.body.chunks();
      for (std::size_t i = 0; i < chunks.size();) {
        if (!chunks[i].shared) {
          parts_.push_back(asio::buffer(chunks[i].owned.data(), chunks[i].owned.size()));
          ++i;
          continue;
        }
        std::size_t end = i + 1;
        while (end < chunks.size() && chunks[end].shared) ++end;
        add_shared(std::span(chunks).subspan(i, end - i));
        i = end;
      }
    }
  }
  end_run();
  ++write_number_;
  writing_ = true;
  write_deadline_ = deadline;
  sends_files_ = false;
  corked_ = false;
  for (const Segment& segment : segments_) {
    // Pieces after a file are held back with it until the reply is whole;
    // those before one go with MSG_MORE (WriteNextSegment).
    if (sends_files_ && !segment.file) corked_ = true;
    if (segment.file) sends_files_ = true;
  }
  if (corked_) SetCorked(true);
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
  std::size_t first = segment.first_part;
  if (!corked_ && segment_ + 1 < segments_.size()) {
    // A file follows: what the socket takes now goes with MSG_MORE, so the
    // head leaves in full segments with the file's first bytes, as a cork
    // would have it without its two system calls.
    std::array<iovec, 16> pieces{};
    const std::size_t count = std::min(pieces.size(), segment.end_part - first);
    for (std::size_t i = 0; i < count; ++i) {
      pieces[i].iov_base = const_cast<void*>(parts_[first + i].data());
      pieces[i].iov_len = parts_[first + i].size();
    }
    msghdr message{};
    message.msg_iov = pieces.data();
    message.msg_iovlen = count;
    ssize_t sent;
    do {
      sent = ::sendmsg(stream_.socket().native_handle(), &message,
                       MSG_MORE | MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return OnWrite(beast::error_code(errno, beast::system_category()), 0);
    }
    std::size_t left = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    sent_ += left;
    while (first < segment.end_part && left >= parts_[first].size()) left -= parts_[first++].size();
    if (first == segment.end_part) return OnSegmentWritten({}, 0);
    parts_[first] += left;  // the rest of a piece the socket took part of
  }
  asio::async_write(
      stream_, std::span<const asio::const_buffer>(parts_.data() + first, segment.end_part - first),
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
  if (!native_non_blocking_) {  // once per connection: each call is an ioctl
    socket.native_non_blocking(true, ec);
    native_non_blocking_ = !ec;
  }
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
      ArmWriteTimer();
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
  // The rest from memory: the pieces past what the file sent.
  std::size_t first = segment.first_part;
  std::size_t skip = file_sent_;
  while (first < segment.end_part && skip >= parts_[first].size()) skip -= parts_[first++].size();
  if (first < segment.end_part) parts_[first] += skip;
  asio::async_write(
      stream_, std::span<const asio::const_buffer>(parts_.data() + first, segment.end_part - first),
      [self = shared_from_this()](beast::error_code write_ec, std::size_t bytes) {
        self->OnSegmentWritten(write_ec, bytes);
      });
}

// The stream's own expiry covers its writes, not the waits between
// sendfile calls: the first such wait of a write cuts it at its deadline.
void Session::ArmWriteTimer() {
  if (write_timer_armed_) return;
  write_timer_armed_ = true;
  write_timer_.expires_at(write_deadline_);
  write_timer_.async_wait(
      [self = shared_from_this(), number = write_number_](beast::error_code ec) {
        if (ec || !self->writing_ || self->write_number_ != number) return;
        beast::error_code ignored;
        self->stream_.socket().cancel(ignored);
      });
}

// While corked, the kernel holds back partial segments until uncorked.
void Session::SetCorked(bool corked) {
  const int value = corked ? 1 : 0;
  ::setsockopt(stream_.socket().native_handle(), IPPROTO_TCP, TCP_CORK, &value, sizeof value);
}

}  // namespace vorel::http
