#include "http/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "base/clock.h"
#include "http/file_backed_texts.h"
#include "http/host_pages.h"
#include "http/log_files.h"
#include "http/log_time.h"
#include "http/visitor_messages.h"
#include "base/testing/gunzip.h"
#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {

struct HttpAnswer {
  int status = 0;  // 0: the connection ended first
  std::string head;
  std::string body;
};

// A plain blocking client over one connection to 127.0.0.1. Its receive
// and send timeouts only keep a broken server from hanging the test.
class Client {
 public:
  // A `receive_buffer` above 0 makes the client's receive buffer that small.
  explicit Client(unsigned short port, int receive_buffer = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval wait{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client() { ::close(fd_); }

  bool connected() const { return connected_; }

  // Sends all of `bytes`; false once the connection no longer takes them.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // One answer: the head, then as many body bytes as Content-Length says
  // (none for an answer to HEAD or an interim 100).
  HttpAnswer Read(bool head_only = false) {
    HttpAnswer answer;
    std::size_t end;
    while ((end = buffered_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill()) return answer;
    }
    answer.head = buffered_.substr(0, end + 4);
    buffered_.erase(0, end + 4);
    answer.status = std::stoi(answer.head.substr(9, 3));
    std::size_t length = 0;
    if (const std::size_t at = answer.head.find("Content-Length: "); at != std::string::npos) {
      length = std::stoul(answer.head.substr(at + 16));
    }
    if (head_only || answer.status == 100) length = 0;
    while (buffered_.size() < length) {
      if (!Fill()) return HttpAnswer{};
    }
    answer.body = buffered_.substr(0, length);
    buffered_.erase(0, length);
    return answer;
  }

  // Whether bytes from the server arrive (or the connection ends) within `wait`.
  bool Answered(std::chrono::milliseconds wait) {
    if (!buffered_.empty()) return true;
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(wait.count())) == 1;
  }

  // Whether the server ended the connection (rather than sending more).
  bool EndedByServer() { return buffered_.empty() && !Fill(); }

  // How many bytes come, those read already included, until the server ends
  // the connection.
  std::size_t CountToEnd() {
    while (Fill()) {
    }
    return buffered_.size();
  }

 private:
  bool Fill() {
    char chunk[4096];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string buffered_;
};

std::string Get(std::string_view target, std::string_view extra_headers = {}) {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: t\r\n" + std::string(extra_headers) +
         "\r\n";
}

// A form post; `extra_headers` come after the content type, and say the
// body's length when there is one.
std::string Post(std::string_view target, std::string_view extra_headers, std::string_view body) {
  return "POST " + std::string(target) +
         " HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         std::string(extra_headers) + "\r\n" + std::string(body);
}

// The server's lines as they come: access lines as they are, reports as
// "[severity] message" (the report's line without its time).
class RecordingLog : public ServerLog {
 public:
  void Access(std::string_view line) override {
    std::lock_guard lock(mu_);
    lines_.emplace_back(line);
    logged_.notify_all();
  }
  void Report(Severity severity, std::string_view message) override {
    std::lock_guard lock(mu_);
    lines_.push_back("[" + std::string(SeverityName(severity)) + "] " + std::string(message));
    logged_.notify_all();
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mu_);
    return lines_;
  }
  // The lines once there are more than `count`: a reply's line is logged
  // when its write has ended, which may be after the client has read it.
  // The bound only keeps a server that never logs from hanging the test.
  std::vector<std::string> LinesBeyond(std::size_t count) {
    std::unique_lock lock(mu_);
    logged_.wait_for(lock, std::chrono::seconds(20), [&] { return lines_.size() > count; });
    return lines_;
  }

 private:
  std::mutex mu_;
  std::condition_variable logged_;
  std::vector<std::string> lines_;  // guarded by mu_
};

// A server on a free port of 127.0.0.1 whose page runner is a fake: it
// writes the method's name and the query parameter "x", and fails for "fail".
class ServerTest : public ::testing::Test {
 protected:
  ServerTest() { site_.Put("images/LEVEL3.gif", "GIF89a"); }

  void StartServer(int threads = 2, std::chrono::seconds read_timeout = std::chrono::seconds(30),
                   std::chrono::milliseconds stop_timeout = std::chrono::seconds(10),
                   TrustedProxies trusted_proxies = {}) {
    ServerOptions options;
    options.trusted_proxies = std::move(trusted_proxies);
    options.port = 0;
    options.site_dir = site_.path();
    options.threads = threads;
    options.read_timeout = read_timeout;
    options.stop_timeout = stop_timeout;
    if (configure_) configure_(options);
    options.runner = [this](std::string_view, std::string_view method, IScriptingContext& context) {
      return RunFakePage(method, context);
    };
    options.log = log_;
    server_ = std::make_unique<Server>(std::move(options));
    server_->Start();
  }

  bool Logged(std::string_view line) {
    const std::vector<std::string> lines = log_->Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  bool LoggedContaining(std::string_view part) {
    const std::vector<std::string> lines = log_->Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }
  // The component methods the fake page ran, in order.
  std::vector<std::string> PagesRun() {
    std::lock_guard lock(log_mu_);
    return pages_run_;
  }

  // What the page "x=shared" writes by reference between its own writes:
  // larger than a socket's buffer, so it goes out in several sends.
  const std::shared_ptr<const std::string> shared_text_ = [] {
    std::string text;
    for (int i = 0; text.size() < 600'000; ++i)
      text += "<tr><td>" + std::to_string(i) + "</td></tr>";
    return std::make_shared<const std::string>(std::move(text));
  }();

  // What the page "x=huge" writes by reference: more than the socket
  // buffers of both ends hold together.
  const std::shared_ptr<const std::string> huge_text_ =
      std::make_shared<const std::string>(std::size_t{16} << 20, 'h');

  // Set by a test to hold pages until it lets them go; save_gate_ holds
  // the save page alone.
  std::function<void()> page_gate_;
  std::function<void()> save_gate_;
  // Set by a test to change the server's options before it starts.
  std::function<void(ServerOptions&)> configure_;

  vorel::testing::TempFolder site_;
  const std::shared_ptr<RecordingLog> log_ = std::make_shared<RecordingLog>();
  std::mutex log_mu_;
  std::vector<std::string> pages_run_;  // guarded by log_mu_
  // Last, so it stops before what its runner and log use goes.
  std::unique_ptr<Server> server_;

 private:
  PageScriptOutcome RunFakePage(std::string_view method, IScriptingContext& context) {
    {
      std::lock_guard lock(log_mu_);
      pages_run_.emplace_back(method);
    }
    if (page_gate_) page_gate_();
    if (save_gate_ && method == "Savetodb") save_gate_();
    const std::string x = context.Request()->QueryString("x").ToText();
    context.Response()->Write(std::string(method) + " " + x);
    if (x == "shared") {
      context.Response()->WriteShared(shared_text_);
      context.Response()->Write("</end>");
    }
    if (x == "huge") context.Response()->WriteShared(huge_text_);
    if (x == "variables") {
      for (std::string_view name : {"REMOTE_ADDR", "request_method", "HTTP_HOST", "HTTP_ORIGIN",
                                    "HTTP_REFERER", "HTTP_USER_AGENT", "HTTP_NOT_KNOWN"}) {
        context.Response()->Write("|" + context.Request()->ServerVariables(name).ToText());
      }
    }
    if (x == "fail") {
      return {PageScriptOutcome::Status::kFailure, "The board failed.", "fake failure detail"};
    }
    return {};
  }
};

// A body of owned and shared pieces goes out whole, with its length; to
// HEAD only the head goes, so the next answer on the connection reads clean.
TEST_F(ServerTest, SendsABodyOfSharedPiecesWholeAndNoBodyToHead) {
  StartServer();
  Client client(server_->port());
  ASSERT_TRUE(client.connected());
  const std::string expected = "book shared" + *shared_text_ + "</end>";
  client.Send(Get("/sort.asp?x=shared"));
  const HttpAnswer page = client.Read();
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, expected);
  EXPECT_NE(page.head.find("Content-Length: " + std::to_string(expected.size()) + "\r\n"),
            std::string::npos);

  client.Send("HEAD /sort.asp?x=shared HTTP/1.1\r\nHost: t\r\n\r\n");
  const HttpAnswer head = client.Read(/*head_only=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Length: " + std::to_string(expected.size()) + "\r\n"),
            std::string::npos);

  client.Send(Get("/sort.asp?x=after"));
  const HttpAnswer next = client.Read();
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body, "book after");
}

// A gzip form large enough to go out by sendfile arrives whole, twice on
// one connection (the second from the cache), followed by a clean answer.
TEST_F(ServerTest, SendsALargeGzipFormWholeFromTheCache) {
  StartServer();
  Client client(server_->port());
  ASSERT_TRUE(client.connected());
  const std::string expected = "book shared" + *shared_text_ + "</end>";
  for (int round = 0; round < 2; ++round) {
    client.Send(Get("/sort.asp?x=shared", "Accept-Encoding: gzip\r\n"));
    const HttpAnswer page = client.Read();
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.head.find("Content-Encoding: gzip\r\n"), std::string::npos);
    EXPECT_GE(page.body.size(), FileBackedTexts::kMinTextBytes);
    EXPECT_EQ(vorel::testing::Gunzip(page.body), expected) << "round " << round;
  }
  client.Send(Get("/sort.asp?x=after"));
  EXPECT_EQ(client.Read().body, "book after");
}

// A page reads the client's address, the method and a few headers as
// server variables (any case); an unknown one or a missing header is empty.
TEST_F(ServerTest, APageReadsTheClientAddressMethodAndHeadersAsServerVariables) {
  StartServer();
  Client client(server_->port());
  ASSERT_TRUE(client.connected());
  client.Send(Get("/sort.asp?x=variables",
                  "Origin: http://board.example\r\nUser-Agent: test agent/1.0\r\n"));
  EXPECT_EQ(client.Read().body,
            "book variables|127.0.0.1|GET|t|http://board.example||test agent/1.0|");
}

// The access line is the combined log format with the microseconds the
// answer took (masked here as D); no cookie or form value is ever in it,
// and the client's texts are escaped.
TEST_F(ServerTest, LogsEachRequestInTheCombinedFormatWithItsDuration) {
  constexpr std::int64_t kMoment = 1'000'000'000;
  clock::SetForTesting(kMoment);
  StartServer();
  const std::string at = "[" + FormatAccessLogTime(LocalTimeAt(kMoment)) + "]";
  const std::string too_large_page =
      std::to_string(HostPage(HttpStatus::kPayloadTooLarge, kHeaderTooLargeMessage).SentSize());
  const struct {
    const char* label;
    std::string request;
    std::string line;  // "127.0.0.1 - - [TIME] " stands before it
  } cases[] = {
      {"a page with referer and agent",
       Get("/sort.asp?x=1", "Referer: http://t/sort.asp\r\nUser-Agent: Mozilla/5.0 (X11)\r\n"),
       "\"GET /sort.asp?x=1 HTTP/1.1\" 200 6 \"http://t/sort.asp\" \"Mozilla/5.0 (X11)\" D"},
      {"HEAD sends no body", "HEAD /images/level3.gif HTTP/1.1\r\nHost: t\r\n\r\n",
       "\"HEAD /images/level3.gif HTTP/1.1\" 200 0 \"-\" \"-\" D"},
      {"HTTP/1.0", "GET /sort.asp?x=10 HTTP/1.0\r\nConnection: keep-alive\r\n\r\n",
       "\"GET /sort.asp?x=10 HTTP/1.0\" 200 7 \"-\" \"-\" D"},
      {"no cookie and no form field",
       Post("/sort.asp?x=2", "Cookie: talven=Name=secret-name\r\nContent-Length: 18\r\n",
            "message=secret-msg"),
       "\"POST /sort.asp?x=2 HTTP/1.1\" 200 6 \"-\" \"-\" D"},
      {"quotes, backslashes and bytes beyond ASCII",
       Get("/sort.asp?x=%22", "User-Agent: a\" 200 0 \"-\" \\\"\t\xe7\x95\x99\r\n"),
       "\"GET /sort.asp?x=%22 HTTP/1.1\" 200 6 \"-\" \"a\\x22 200 0 \\x22-\\x22 "
       "\\x5C\\x22\\x09\\xE7\\x95\\x99\" D"},
      {"a forged X-Forwarded-For from an untrusted peer",
       Get("/sort.asp?x=3", "X-Forwarded-For: 203.0.113.5\r\n"),
       "\"GET /sort.asp?x=3 HTTP/1.1\" 200 6 \"-\" \"-\" D"},
      {"a header too large", Get("/sort.asp", "X-Padding: " + std::string(20 * 1024, 'a') + "\r\n"),
       "\"GET /sort.asp HTTP/1.1\" 413 " + too_large_page + " \"-\" \"-\" D"},
  };
  for (const auto& c : cases) {
    const std::size_t before = log_->Lines().size();
    Client client(server_->port());
    client.Send(c.request);
    client.Read(c.request.rfind("HEAD", 0) == 0);
    const std::vector<std::string> lines = log_->LinesBeyond(before);
    ASSERT_GT(lines.size(), before) << c.label;
    std::string line = lines[before];
    const std::size_t last_blank = line.rfind(' ');
    if (last_blank != std::string::npos &&
        line.find_first_not_of("0123456789", last_blank + 1) == std::string::npos) {
      line.replace(last_blank + 1, std::string::npos, "D");
    }
    EXPECT_EQ(line, "127.0.0.1 - - " + at + " " + c.line) << c.label;
    EXPECT_EQ(line.find("secret"), std::string::npos) << c.label;
  }
  clock::SetForTesting(std::nullopt);
}

// Behind a trusted proxy the client is the rightmost untrusted hop of
// X-Forwarded-For, for the log and for the page alike.
TEST_F(ServerTest, BehindATrustedProxyTheForwardedClientIsTheClient) {
  StartServer(/*threads=*/2, std::chrono::seconds(30), std::chrono::seconds(10),
              TrustedProxies({"127.0.0.0/8"}));
  Client client(server_->port());
  ASSERT_TRUE(client.connected());
  client.Send(Get("/sort.asp?x=variables", "X-Forwarded-For: 6.6.6.6, 203.0.113.5\r\n"));
  EXPECT_EQ(client.Read().body, "book variables|203.0.113.5|GET|t||||");
  // The next request on the connection says nothing: it is the proxy's own.
  client.Send(Get("/sort.asp?x=variables"));
  EXPECT_EQ(client.Read().body, "book variables|127.0.0.1|GET|t||||");
  server_->Stop();
  const std::vector<std::string> lines = log_->Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("203.0.113.5 - - [", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("127.0.0.1 - - [", 0), 0u) << lines[1];
}

TEST_F(ServerTest, KeepsTheConnectionAliveAcrossRequests) {
  StartServer();
  Client client(server_->port());
  ASSERT_TRUE(client.connected());
  client.Send(Get("/sort.asp?x=1"));
  const HttpAnswer page = client.Read();
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "book 1");
  EXPECT_NE(page.head.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_NE(page.head.find("Connection: keep-alive\r\n"), std::string::npos);

  client.Send("HEAD /images/level3.gif HTTP/1.1\r\nHost: t\r\n\r\n");
  const HttpAnswer head = client.Read(/*head_only=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Length: 6\r\n"), std::string::npos);

  client.Send(Get("/images/LEVEL3.gif", "Connection: close\r\n"));
  const HttpAnswer image = client.Read();
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, "GIF89a");
  EXPECT_NE(image.head.find("Connection: close\r\n"), std::string::npos);
  EXPECT_TRUE(client.EndedByServer());
  server_->Stop();
  EXPECT_TRUE(LoggedContaining(" \"GET /sort.asp?x=1 HTTP/1.1\" 200 6 "));
  EXPECT_TRUE(LoggedContaining(" \"HEAD /images/level3.gif HTTP/1.1\" 200 0 "));
}

// Every kind of answer says no other site may frame it and its type is as
// sent: pages, a save, the feed, the health check, static files and their
// 304, the host's own pages of refusal, a failed page.
TEST_F(ServerTest, EveryAnswerForbidsFramingByOtherSitesAndTypeGuessing) {
  StartServer();
  std::string image_modified;
  {
    Client client(server_->port());
    client.Send(Get("/images/LEVEL3.gif"));
    const std::string head = client.Read().head;
    const std::size_t at = head.find("Last-Modified: ");
    ASSERT_NE(at, std::string::npos) << head;
    image_modified = head.substr(at + 15, head.find("\r\n", at) - at - 15);
  }
  const struct {
    const char* label;
    std::string request;
    int status;
  } cases[] = {
      {"a board page", Get("/sort.asp?x=1"), 200},
      {"the entry form", Get("/sortinput.asp"), 200},
      {"a save", Post("/sortsave.asp", "Content-Length: 6\r\n", "Name=a"), 200},
      {"the feed", Get("/feed.atom"), 200},
      {"the health check", Get("/healthz"), 200},
      {"a static file", Get("/images/LEVEL3.gif"), 200},
      {"a static file not modified",
       Get("/images/LEVEL3.gif", "If-Modified-Since: " + image_modified + "\r\n"), 304},
      {"the way to the board", Get("/"), 302},
      {"no such page", Get("/nothing.asp"), 404},
      {"a method not allowed", "DELETE /sort.asp HTTP/1.1\r\nHost: t\r\n\r\n", 405},
      {"a request unread", "NONSENSE\r\n\r\n", 400},
      {"a header too large", Get("/sort.asp", "X-Padding: " + std::string(20 * 1024, 'a') + "\r\n"),
       413},
      {"a failed page", Post("/sortsave.asp?x=fail", "Content-Length: 0\r\n", ""), 500},
  };
  for (const auto& c : cases) {
    Client client(server_->port());
    client.Send(c.request);
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.status, c.status) << c.label;
    for (const char* header : {"\r\nX-Frame-Options: SAMEORIGIN\r\n",
                               "\r\nContent-Security-Policy: frame-ancestors 'self'\r\n",
                               "\r\nX-Content-Type-Options: nosniff\r\n"}) {
      const std::size_t at = answer.head.find(header);
      EXPECT_NE(at, std::string::npos) << c.label << " lacks " << header << answer.head;
      EXPECT_EQ(answer.head.find(header, at + 1), std::string::npos) << c.label << answer.head;
    }
  }
}

TEST_F(ServerTest, RefusesRequestsBeyondTheLimitsAndBadlyEncodedOnes) {
  StartServer();
  {
    Client client(server_->port());
    client.Send(
        "POST /sortsave.asp HTTP/1.1\r\nHost: t\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 2097152\r\n\r\n"
        "Name=Kim");
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.head.find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(client.EndedByServer());
  }
  {
    Client client(server_->port());
    client.Send(Get("/sort.asp", "X-Padding: " + std::string(20 * 1024, 'a') + "\r\n"));
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.status, 413);
    EXPECT_NE(answer.body.find("The request's header is too large."), std::string::npos)
        << answer.body;
  }
  {
    Client client(server_->port());
    client.Send(Get("/sort.asp?x=%zz"));
    EXPECT_EQ(client.Read().status, 400);
    client.Send("NONSENSE\r\n\r\n");
    EXPECT_EQ(client.Read().status, 400);
  }
  server_->Stop();
  EXPECT_TRUE(LoggedContaining(" \"POST /sortsave.asp HTTP/1.1\" 413 "));
  EXPECT_TRUE(Logged("[notice] POST /sortsave.asp: request body exceeds 1048576 bytes"));
  EXPECT_TRUE(LoggedContaining(" \"GET /sort.asp HTTP/1.1\" 413 "));
  EXPECT_TRUE(LoggedContaining(" \"GET /sort.asp?x=%zz HTTP/1.1\" 400 "));
}

TEST_F(ServerTest, AskedToContinueItContinues) {
  StartServer();
  Client client(server_->port());
  client.Send(
      "POST /sort.asp?x=2 HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n");
  EXPECT_EQ(client.Read().status, 100);
  client.Send("a=1");
  const HttpAnswer answer = client.Read();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "book 2");
}

TEST_F(ServerTest, FailedPageIsReportedAndLogged) {
  StartServer();
  Client client(server_->port());
  client.Send(Post("/sortsave.asp?x=fail", "Content-Length: 0\r\n", ""));
  const HttpAnswer answer = client.Read();
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "Savetodb fail<p><b>Error</b>: The board failed.</p>");
  server_->Stop();
  EXPECT_TRUE(Logged("[error] POST /sortsave.asp?x=fail: fake failure detail"));
}

TEST_F(ServerTest, StalledClientDoesNotHoldTheOnlyWorker) {
  StartServer(/*threads=*/1);
  Client stalled(server_->port());
  stalled.Send("GET /sort.asp?x=late HTTP/1.1\r\nHost: t\r\n");  // no end of header yet
  Client other(server_->port());
  other.Send(Get("/sort.asp?x=now"));
  EXPECT_EQ(other.Read().body, "book now");
  stalled.Send("\r\n");
  EXPECT_EQ(stalled.Read().body, "book late");
}

TEST_F(ServerTest, SilentConnectionIsClosedAfterTheReadTimeout) {
  StartServer(/*threads=*/1, /*read_timeout=*/std::chrono::seconds(1));
  Client stalled(server_->port());
  stalled.Send("GET /sort.asp HTTP/1.1\r\n");
  EXPECT_TRUE(stalled.EndedByServer());
  Client next(server_->port());
  next.Send(Get("/sort.asp?x=after"));
  EXPECT_EQ(next.Read().body, "book after");
}

// A client that stops reading a large page holds neither the only worker
// nor, past the timeout, its connection.
TEST_F(ServerTest, ClientThatStopsReadingIsCutAfterTheTimeoutWithoutHoldingTheWorker) {
  StartServer(/*threads=*/1, /*read_timeout=*/std::chrono::seconds(1));
  Client stalled(server_->port(), /*receive_buffer=*/4096);
  stalled.Send(Get("/sort.asp?x=huge"));
  const HttpAnswer head = stalled.Read(/*head_only=*/true);
  ASSERT_EQ(head.status, 200);
  const std::size_t page_size = std::string("book huge").size() + huge_text_->size();
  EXPECT_NE(head.head.find("Content-Length: " + std::to_string(page_size) + "\r\n"),
            std::string::npos);

  Client other(server_->port());
  other.Send(Get("/sort.asp?x=now"));
  EXPECT_EQ(other.Read().body, "book now");

  // The reply's line is logged when its write ends, here by being cut. The
  // bound only keeps a server that never cuts from hanging the test: the
  // client then reads the whole page.
  const std::string cut_line = " \"GET /sort.asp?x=huge HTTP/1.1\" 200 ";
  for (int waits = 0; waits < 2000 && !LoggedContaining(cut_line); ++waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(stalled.CountToEnd(), page_size);
  // It says how much of the page went out, not how much there was.
  for (const std::string& line : log_->Lines()) {
    if (const std::size_t at = line.find(cut_line); at != std::string::npos) {
      EXPECT_LT(std::stoull(line.substr(at + cut_line.size())), page_size) << line;
    }
  }

  Client next(server_->port());
  next.Send(Get("/sort.asp?x=shared"));
  EXPECT_EQ(next.Read().body, "book shared" + *shared_text_ + "</end>");
}

TEST_F(ServerTest, StopFinishesTheRequestUnderWayAndClosesIdleConnections) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::once_flag first;
  page_gate_ = [&] {
    std::call_once(first, [&] { entered.set_value(); });
    released.wait();
  };
  StartServer();
  Client idle(server_->port());
  Client busy(server_->port());
  busy.Send(Get("/sort.asp?x=busy"));
  entered.get_future().wait();

  std::thread stopper([this] { server_->Stop(); });
  EXPECT_TRUE(idle.EndedByServer());  // the stop has begun
  release.set_value();
  const HttpAnswer answer = busy.Read();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "book busy");
  EXPECT_NE(answer.head.find("Connection: close\r\n"), std::string::npos);
  stopper.join();
  EXPECT_FALSE(Client(server_->port()).connected());
}

// Holds the save pages that reach it until released, and tells how many
// have come so far.
class SaveGate {
 public:
  std::function<void()> Hold() {
    return [this] {
      std::unique_lock lock(mu_);
      ++entered_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    };
  }
  // Whether `count` saves came within a while.
  bool AwaitEntered(int count) {
    std::unique_lock lock(mu_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_ >= count; });
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  int entered_ = 0;        // guarded by mu_
  bool released_ = false;  // guarded by mu_
};

// With the write pool's thread held and room for one waiting save, posts
// `post` on both clients: one waits, the other is refused at once. Returns
// the waiting one; `refused` is the other's answer.
Client* OneWaitsOneIsRefused(Client& one, Client& two, const std::string& post,
                             HttpAnswer& refused) {
  one.Send(post);
  two.Send(post);
  for (int waits = 0; waits < 2000; ++waits) {
    for (auto [answered, other] : {std::pair{&one, &two}, {&two, &one}}) {
      if (!answered->Answered(std::chrono::milliseconds(0))) continue;
      refused = answered->Read();
      return other;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return nullptr;
}

// A write pool of one thread with room for one waiting save.
void OneWriteThreadAndOneWaiting(ServerOptions& options) {
  options.write_threads = 1;
  options.max_waiting_writes = 1;
}

// The write pool of a server made with OneWriteThreadAndOneWaiting, full:
// `first` posted on `running` is held at `gate`, `second` posted on two more
// connections waits on one and is refused on the other.
struct FullWritePool {
  std::unique_ptr<Client> running, two, three;
  Client* waiting = nullptr;
  HttpAnswer refused;
};

void FillWritePool(unsigned short port, SaveGate& gate, const std::string& first,
                   const std::string& second, FullWritePool& pool) {
  pool.running = std::make_unique<Client>(port);
  pool.running->Send(first);
  ASSERT_TRUE(gate.AwaitEntered(1));
  pool.two = std::make_unique<Client>(port);
  pool.three = std::make_unique<Client>(port);
  pool.waiting = OneWaitsOneIsRefused(*pool.two, *pool.three, second, pool.refused);
  ASSERT_NE(pool.waiting, nullptr);
  ASSERT_EQ(pool.refused.status, 503);
}

// The only worker serves its other connections while a save on one of
// them waits (for its commit, here for the test); the saving connection
// is answered once the save ends.
TEST_F(ServerTest, ASaveUnderWayDoesNotHoldUpTheWorkersOtherConnections) {
  SaveGate gate;
  save_gate_ = gate.Hold();
  StartServer(/*threads=*/1);
  Client saving(server_->port());
  saving.Send(Post("/sortsave.asp?x=held", "Content-Length: 6\r\n", "Name=a"));
  ASSERT_TRUE(gate.AwaitEntered(1));

  Client viewing(server_->port());
  viewing.Send(Get("/sort.asp?x=now"));
  EXPECT_EQ(viewing.Read().body, "book now");
  viewing.Send(Get("/images/LEVEL3.gif"));
  EXPECT_EQ(viewing.Read().body, "GIF89a");

  gate.Release();
  const HttpAnswer saved = saving.Read();
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body, "Savetodb held");
  // The connection stays usable, on its worker as before.
  saving.Send(Get("/sort.asp?x=after"));
  EXPECT_EQ(saving.Read().body, "book after");
}

// With one save running and one waiting, a third is refused at once with
// 503 and Retry-After; those taken are answered, in turn.
TEST_F(ServerTest, SavesBeyondTheWaitingLimitAreRefusedToTryAgain) {
  SaveGate gate;
  save_gate_ = gate.Hold();
  configure_ = OneWriteThreadAndOneWaiting;
  StartServer(/*threads=*/2);
  const std::string post = Post("/sortsave.asp?x=s", "Content-Length: 6\r\n", "Name=a");
  FullWritePool pool;
  ASSERT_NO_FATAL_FAILURE(FillWritePool(server_->port(), gate, post, post, pool));
  EXPECT_NE(pool.refused.head.find("Retry-After: 2\r\n"), std::string::npos);
  EXPECT_FALSE(pool.waiting->Answered(std::chrono::milliseconds(100)));

  gate.Release();
  EXPECT_EQ(pool.running->Read().body, "Savetodb s");
  EXPECT_EQ(pool.waiting->Read().body, "Savetodb s");
  EXPECT_EQ(PagesRun(), (std::vector<std::string>{"Savetodb", "Savetodb"}));
  server_->Stop();
  EXPECT_TRUE(LoggedContaining("[error] POST /sortsave.asp?x=s: too many saves waiting (1)"));
}

// Saves still waiting when a stop begins are run and answered within the
// stop timeout, with Connection: close.
TEST_F(ServerTest, StopAnswersTheSavesUnderWayAndWaiting) {
  SaveGate gate;
  save_gate_ = gate.Hold();
  configure_ = OneWriteThreadAndOneWaiting;
  StartServer(/*threads=*/1);
  FullWritePool pool;
  ASSERT_NO_FATAL_FAILURE(FillWritePool(
      server_->port(), gate, Post("/sortsave.asp?x=one", "Content-Length: 6\r\n", "Name=a"),
      Post("/sortsave.asp?x=two", "Content-Length: 6\r\n", "Name=b"), pool));
  Client other(server_->port());

  std::thread stopper([this] { server_->Stop(); });
  EXPECT_TRUE(other.EndedByServer());  // the stop has begun
  gate.Release();
  for (auto [client, body] :
       {std::pair{pool.running.get(), "Savetodb one"}, {pool.waiting, "Savetodb two"}}) {
    const HttpAnswer answer = client->Read();
    EXPECT_EQ(answer.body, body);
    EXPECT_NE(answer.head.find("Connection: close\r\n"), std::string::npos) << body;
  }
  stopper.join();
}

// At the stop timeout the connections of saves still running or waiting are
// closed and counted; a waiting save then never runs. A running one can't
// be cut: the stop ends once it has.
TEST_F(ServerTest, StopCutsTheSavesStillUnderWayAtTheStopTimeout) {
  SaveGate gate;
  save_gate_ = gate.Hold();
  configure_ = OneWriteThreadAndOneWaiting;
  StartServer(/*threads=*/1, /*read_timeout=*/std::chrono::seconds(30),
              /*stop_timeout=*/std::chrono::milliseconds(200));
  FullWritePool pool;
  ASSERT_NO_FATAL_FAILURE(FillWritePool(
      server_->port(), gate, Post("/sortsave.asp?x=one", "Content-Length: 6\r\n", "Name=a"),
      Post("/sortsave.asp?x=two", "Content-Length: 6\r\n", "Name=b"), pool));

  std::thread stopper([this] { server_->Stop(); });
  EXPECT_TRUE(pool.running->EndedByServer());
  EXPECT_TRUE(pool.waiting->EndedByServer());
  gate.Release();
  stopper.join();
  EXPECT_TRUE(Logged("[warning] stop: closed 2 connections still waiting for a save after 0.2 s"));
  EXPECT_EQ(PagesRun(), std::vector<std::string>{"Savetodb"});
}

bool HasDefaultAction(int signal_number) {
  struct sigaction current {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

TEST_F(ServerTest, TerminationSignalEndsRunUntilSignalled) {
  ASSERT_TRUE(HasDefaultAction(SIGTERM));
  StartServer();
  std::thread runner([this] { server_->RunUntilSignalled(); });
  // Raising the signal before the server handles it would end the test.
  while (HasDefaultAction(SIGTERM)) std::this_thread::yield();
  raise(SIGTERM);
  runner.join();
  EXPECT_FALSE(Client(server_->port()).connected());
  EXPECT_TRUE(HasDefaultAction(SIGTERM));
}

// What a refused request gets: its status, its connection closed after
// the answer, and nothing after the answer (its body is never read as the
// next request).
void ExpectRefusedAndClosed(Client& client, int status, const std::string& label) {
  const HttpAnswer answer = client.Read();
  EXPECT_EQ(answer.status, status) << label;
  EXPECT_NE(answer.head.find("Connection: close\r\n"), std::string::npos) << label;
  EXPECT_TRUE(client.EndedByServer()) << label;
}

// A post whose end the header can't tell (a last coding other than
// chunked, or two ways of telling it) would end where the server guesses,
// and the rest of its body would be run as a second request: it is
// refused before any of its body is read.
TEST_F(ServerTest, PostWithUntellableEndIsRefusedAndItsBodyNeverRunsAsARequest) {
  StartServer();
  struct Case {
    const char* label;
    std::string_view version;
    std::string_view headers;
    int status;
  };
  const Case cases[] = {
      {"unknown coding", "1.1", "Transfer-Encoding: xchunked\r\n", 400},
      {"identity", "1.1", "Transfer-Encoding: identity\r\n", 400},
      {"gzip alone", "1.1", "Transfer-Encoding: gzip\r\n", 400},
      {"chunked, then gzip", "1.1", "Transfer-Encoding: chunked, gzip\r\n", 400},
      {"chunked, then gzip in a second field", "1.1",
       "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", 400},
      {"chunked twice", "1.1", "Transfer-Encoding: chunked, chunked\r\n", 400},
      {"empty coding", "1.1", "Transfer-Encoding: \r\n", 400},
      {"unknown coding and Content-Length", "1.1",
       "Transfer-Encoding: xchunked\r\nContent-Length: 3\r\n", 400},
      {"chunked and Content-Length", "1.1", "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n",
       400},
      {"Content-Length and chunked", "1.1", "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n",
       400},
      {"chunked in HTTP/1.0", "1.0", "Transfer-Encoding: chunked\r\n", 400},
      {"gzip, then chunked: a coding the host can't undo", "1.1",
       "Transfer-Encoding: gzip, chunked\r\n", 501},
  };
  for (const Case& c : cases) {
    Client client(server_->port());
    client.Send("POST /sortsave.asp HTTP/" + std::string(c.version) +
                "\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                std::string(c.headers) + "\r\nGET /SMUGGLED HTTP/1.1\r\nHost: t\r\n\r\n");
    ExpectRefusedAndClosed(client, c.status, c.label);
  }
  server_->Stop();
  EXPECT_EQ(PagesRun(), std::vector<std::string>{});
  EXPECT_FALSE(LoggedContaining("\"GET /SMUGGLED"));
}

// HTTP/1.1 requests name exactly one host; a target may also come in
// absolute form, and is then served as its path.
TEST_F(ServerTest, RequestNamesOneHostAndMayGiveAnAbsoluteTarget) {
  StartServer();
  const std::string authority = "127.0.0.1:" + std::to_string(server_->port());
  struct Case {
    const char* label;
    std::string request;
    int status;
    std::string body;  // of a page served
  };
  const Case cases[] = {
      {"no Host", "GET /sort.asp?x=a HTTP/1.1\r\n\r\n", 400, ""},
      {"two Hosts", "GET /sort.asp?x=a HTTP/1.1\r\nHost: t\r\nHost: u\r\n\r\n", 400, ""},
      {"absolute target without Host", "GET http://" + authority + "/sort.asp?x=a HTTP/1.1\r\n\r\n",
       400, ""},
      {"HTTP/1.0 without Host", "GET /sort.asp?x=old HTTP/1.0\r\n\r\n", 200, "book old"},
      {"absolute target",
       "GET http://" + authority + "/sort.asp?x=abs HTTP/1.1\r\nHost: " + authority + "\r\n\r\n",
       200, "book abs"},
      {"absolute target, scheme in capitals, another Host",
       "GET HTTP://" + authority + "/sortinput.asp?x=cap HTTP/1.1\r\nHost: other\r\n\r\n", 200,
       "into cap"},
      {"absolute target with no path", "GET http://" + authority + " HTTP/1.1\r\nHost: t\r\n\r\n",
       302, ""},
  };
  for (const Case& c : cases) {
    Client client(server_->port());
    client.Send(c.request);
    if (c.status == 400) {
      ExpectRefusedAndClosed(client, c.status, c.label);
      continue;
    }
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(answer.body, c.body) << c.label;
    if (c.status == 302) {
      EXPECT_NE(answer.head.find("Location: /sort.asp\r\n"), std::string::npos) << c.label;
    }
  }
  server_->Stop();
  EXPECT_EQ(PagesRun(), (std::vector<std::string>{"book", "book", "into"}));
}

// Bodies whose framing is broken are refused; a Content-Length sent twice
// with the same number is one length.
TEST_F(ServerTest, BrokenBodyFramingIsRefused) {
  StartServer();
  struct Case {
    const char* label;
    std::string headers;
    std::string body;
    int status;  // 200: the page runs on the body as framed
  };
  const std::string chunked = "Transfer-Encoding: chunked\r\n";
  const Case cases[] = {
      {"chunk size not hex", chunked, "zz\r\nx=1\r\n0\r\n\r\n", 400},
      {"chunk size overflowing", chunked, "1000000000000000000000003\r\nx=1\r\n0\r\n\r\n", 400},
      {"chunk longer than its size", chunked, "3\r\nx=1234\r\n0\r\n\r\n", 400},
      {"chunks beyond the body limit", chunked, "100001\r\n" + std::string(1024, 'a'), 413},
      {"conflicting Content-Lengths", "Content-Length: 3\r\nContent-Length: 4\r\n", "x=1", 400},
      {"Content-Length list that disagrees", "Content-Length: 3, 4\r\n", "x=1", 400},
      {"negative Content-Length", "Content-Length: -3\r\n", "x=1", 400},
      {"signed Content-Length", "Content-Length: +3\r\n", "x=1", 400},
      {"Content-Length not a number", "Content-Length: three\r\n", "x=1", 400},
      {"Content-Length beyond 64 bits", "Content-Length: 18446744073709551617\r\n", "x=1", 400},
      {"the same Content-Length twice", "Content-Length: 3\r\nContent-Length: 3\r\n", "x=1", 200},
      {"a well-formed chunked body", chunked, "1\r\nx\r\n2\r\n=1\r\n0\r\n\r\n", 200},
  };
  std::size_t served = 0;
  for (const Case& c : cases) {
    Client client(server_->port());
    client.Send(Post("/sort.asp?x=framed", c.headers, c.body));
    if (c.status != 200) {
      ExpectRefusedAndClosed(client, c.status, c.label);
      continue;
    }
    const HttpAnswer answer = client.Read();
    EXPECT_EQ(answer.status, 200) << c.label;
    EXPECT_EQ(answer.body, "book framed") << c.label;
    ++served;
  }
  server_->Stop();
  EXPECT_EQ(PagesRun().size(), served);
}

// After refusing a request the server reads and drops what its client still
// sends, so the refusal is not lost to a reset, but only so much of it.
TEST_F(ServerTest, RefusedRequestIsDrainedOnlySoFarThenClosed) {
  StartServer();
  Client client(server_->port());
  client.Send(Post("/sortsave.asp", "Content-Length: 2097152\r\n", ""));
  ASSERT_EQ(client.Read().status, 413);
  const std::string junk(1 << 20, 'j');
  std::size_t sent = 0;
  while (sent < (std::size_t{256} << 20) && client.Send(junk)) sent += junk.size();
  // What the server drops, plus what both ends' buffers hold.
  EXPECT_LT(sent, std::size_t{32} << 20);
}

// Requests sent one after another without waiting are answered in order.
TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder) {
  StartServer();
  Client client(server_->port());
  client.Send(Get("/sort.asp?x=1") + Post("/sort.asp?x=2", "Content-Length: 3\r\n", "a=1") +
              "HEAD /sortinput.asp?x=3 HTTP/1.1\r\nHost: t\r\n\r\n" + Get("/images/LEVEL3.gif") +
              Get("/sortinput.asp?x=5", "Connection: close\r\n"));
  EXPECT_EQ(client.Read().body, "book 1");
  EXPECT_EQ(client.Read().body, "book 2");
  const HttpAnswer head = client.Read(/*head_only=*/true);
  EXPECT_EQ(head.status, 200);
  EXPECT_NE(head.head.find("Content-Length: 6\r\n"), std::string::npos);  // "into 3"
  EXPECT_EQ(client.Read().body, "GIF89a");
  EXPECT_EQ(client.Read().body, "into 5");
  EXPECT_TRUE(client.EndedByServer());
}

// The descriptor limit raised, for the duration of a test, to hold `wanted`;
// false when the hard limit does not allow it.
class RaisedDescriptorLimit {
 public:
  explicit RaisedDescriptorLimit(rlim_t wanted) {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    rlimit raised = before_;
    if (raised.rlim_cur < wanted) raised.rlim_cur = std::min(wanted, raised.rlim_max);
    ok_ = raised.rlim_cur >= wanted && ::setrlimit(RLIMIT_NOFILE, &raised) == 0;
  }
  ~RaisedDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  bool ok() const { return ok_; }

 private:
  rlimit before_{};
  bool ok_ = false;
};

TEST_F(ServerTest, TwoThousandIdleConnectionsDoNotKeepANewClientWaiting) {
  constexpr int kIdle = 2000;
  RaisedDescriptorLimit limit(2 * kIdle + 256);  // both ends live in this process
  if (!limit.ok()) GTEST_SKIP() << "the descriptor limit can't be raised";
  StartServer();
  std::vector<std::unique_ptr<Client>> idle;
  idle.reserve(kIdle);
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<Client>(server_->port()));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  Client next(server_->port());
  next.Send(Get("/sort.asp?x=next"));
  EXPECT_EQ(next.Read().body, "book next");
  // The idle ones were taken too, not left waiting unaccepted.
  idle.front()->Send(Get("/sort.asp?x=first"));
  EXPECT_EQ(idle.front()->Read().body, "book first");
  idle.back()->Send(Get("/sort.asp?x=last"));
  EXPECT_EQ(idle.back()->Read().body, "book last");
}

// Out of descriptors, the server stops taking connections (they wait in
// the listening queue) and takes them again once descriptors are free. It
// runs in a child process of its own with a low descriptor limit.
TEST(ServerDescriptorLimitTest, OutOfDescriptorsItWaitsAndThenServesAgain) {
  vorel::testing::TempFolder folder;
  const std::string log_path = (folder.path() / "log").string();
  int port_pipe[2];
  int stop_pipe[2];
  ASSERT_EQ(::pipe(port_pipe), 0);
  ASSERT_EQ(::pipe(stop_pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(port_pipe[0]);
    ::close(stop_pipe[1]);
    const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::unsetenv("JOURNAL_STREAM");
    ServerOptions options;
    options.port = 0;
    options.site_dir = folder.path();
    options.threads = 1;
    options.runner = [](std::string_view, std::string_view method, IScriptingContext& context) {
      context.Response()->Write(std::string(method) + " " +
                                context.Request()->QueryString("x").ToText());
      return PageScriptOutcome{};
    };
    options.log = std::make_shared<LogFiles>(std::filesystem::path(), log_fd);
    Server server(std::move(options));
    server.Start();
    // Room for a few connections: a new descriptor takes the lowest free
    // number, and numbers from the limit up are not given out.
    std::set<int> open;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      open.insert(std::stoi(entry.path().filename().string()));
    }
    rlim_t room = 0;
    rlim_t limit = 0;
    for (; room < 4; ++limit) room += open.count(static_cast<int>(limit)) == 0 ? 1 : 0;
    rlimit low{};
    ::getrlimit(RLIMIT_NOFILE, &low);
    low.rlim_cur = limit;
    ::setrlimit(RLIMIT_NOFILE, &low);
    const unsigned short port = server.port();
    (void)!::write(port_pipe[1], &port, sizeof port);
    char ignored;
    while (::read(stop_pipe[0], &ignored, 1) > 0) {
    }
    server.Stop();
    ::_exit(0);
  }
  ::close(port_pipe[1]);
  ::close(stop_pipe[0]);
  unsigned short port = 0;
  ASSERT_EQ(::read(port_pipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  ::close(port_pipe[0]);

  // More connections than the child has descriptors for, each answered
  // once taken; the rest wait in the listening queue.
  std::vector<std::unique_ptr<Client>> holders;
  for (int i = 0; i < 12; ++i) {
    holders.push_back(std::make_unique<Client>(port));
    holders.back()->Send(Get("/sort.asp?x=held"));
  }
  EXPECT_EQ(holders.front()->Read().body, "book held");
  Client waiting(port);
  waiting.Send(Get("/sort.asp?x=waited"));
  // Out of descriptors for a while: the server retries every 50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  holders.clear();  // frees the child's descriptors
  EXPECT_EQ(waiting.Read().body, "book waited");

  ::close(stop_pipe[1]);  // the child stops
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream log_file(log_path);
  const std::string log((std::istreambuf_iterator<char>(log_file)),
                        std::istreambuf_iterator<char>());
  // Said once, not at every retry.
  const std::string said = " [error] accept error: Too many open files\n";
  const auto first = log.find(said);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("accept error", first + said.size()), std::string::npos) << log;
  EXPECT_NE(log.find(" \"GET /sort.asp?x=waited HTTP/1.1\" 200 "), std::string::npos) << log;
}

// A stop waits for what is under way no longer than the stop timeout, then
// closes what is left and says so: here a request whose body is half sent
// and a client that stopped reading its answer.
TEST_F(ServerTest, StopClosesWhatIsStillUnderWayAtTheStopTimeoutAndSaysSo) {
  StartServer(/*threads=*/2, /*read_timeout=*/std::chrono::seconds(30),
              /*stop_timeout=*/std::chrono::milliseconds(200));
  Client half_sent(server_->port());
  half_sent.Send(Post("/sortsave.asp", "Expect: 100-continue\r\nContent-Length: 10\r\n", ""));
  ASSERT_EQ(half_sent.Read().status, 100);  // the header is read; the body is awaited
  half_sent.Send("Name=");
  Client not_reading(server_->port(), /*receive_buffer=*/4096);
  not_reading.Send(Get("/sort.asp?x=huge"));
  ASSERT_EQ(not_reading.Read(/*head_only=*/true).status, 200);

  server_->Stop();
  EXPECT_TRUE(half_sent.EndedByServer());
  const std::size_t page_size = std::string("book huge").size() + huge_text_->size();
  EXPECT_LT(not_reading.CountToEnd(), page_size);
  EXPECT_TRUE(Logged("[warning] stop: closed 1 connection still reading a request after 0.2 s"));
  EXPECT_TRUE(Logged("[warning] stop: closed 1 connection still sending an answer after 0.2 s"));
  EXPECT_EQ(PagesRun(), std::vector<std::string>{"book"});
}

}  // namespace
}  // namespace vorel::http
