#include "host/http/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "host/http/file_backed_texts.h"
#include "host/testing/gunzip.h"
#include "host/testing/temp_folder.h"

namespace vorel::http {
namespace {

struct HttpAnswer {
  int status = 0;  // 0: the connection ended first
  std::string head;
  std::string body;
};

// A plain blocking client over one connection to 127.0.0.1. Its receive
// timeout only keeps a broken server from hanging the test.
class Client {
 public:
  // A `receive_buffer` above 0 makes the client's receive buffer that small.
  explicit Client(unsigned short port, int receive_buffer = 0)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval wait{20, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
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

  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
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

// A server on a free port of 127.0.0.1 whose page runner is a fake: it
// writes the method's name and the query parameter "x", and fails for "fail".
class ServerTest : public ::testing::Test {
 protected:
  ServerTest() { site_.Put("images/LEVEL3.gif", "GIF89a"); }

  void StartServer(int threads = 2, std::chrono::seconds read_timeout = std::chrono::seconds(30)) {
    ServerOptions options;
    options.port = 0;
    options.site_dir = site_.path();
    options.threads = threads;
    options.read_timeout = read_timeout;
    options.runner = [this](std::string_view, std::string_view method, IScriptingContext& context) {
      return RunFakePage(method, context);
    };
    options.log = [this](std::string_view line) {
      std::lock_guard lock(log_mu_);
      log_.emplace_back(line);
    };
    server_ = std::make_unique<Server>(std::move(options));
    server_->Start();
  }

  bool Logged(std::string_view line) {
    std::lock_guard lock(log_mu_);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }
  bool LoggedStartingWith(std::string_view prefix) {
    std::lock_guard lock(log_mu_);
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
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

  // Set by a test to hold pages until it lets them go.
  std::function<void()> page_gate_;

  vorel::testing::TempFolder site_;
  std::mutex log_mu_;
  std::vector<std::string> log_;  // guarded by log_mu_
  // Last, so it stops before what its runner and log use goes.
  std::unique_ptr<Server> server_;

 private:
  PageScriptOutcome RunFakePage(std::string_view method, IScriptingContext& context) {
    if (page_gate_) page_gate_();
    const std::string x = context.Request()->QueryString("x").ToText();
    context.Response()->Write(std::string(method) + " " + x);
    if (x == "shared") {
      context.Response()->WriteShared(shared_text_);
      context.Response()->Write("</end>");
    }
    if (x == "huge") context.Response()->WriteShared(huge_text_);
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
  EXPECT_TRUE(LoggedStartingWith("GET /sort.asp?x=1 200 6 bytes "));
  EXPECT_TRUE(LoggedStartingWith("HEAD /images/level3.gif 200 0 bytes "));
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
  EXPECT_TRUE(LoggedStartingWith("POST /sortsave.asp 413 "));
  EXPECT_TRUE(Logged("error: POST /sortsave.asp: request body exceeds 1048576 bytes"));
  EXPECT_TRUE(LoggedStartingWith("GET /sort.asp 413 "));
  EXPECT_TRUE(LoggedStartingWith("GET /sort.asp?x=%zz 400 "));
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
  client.Send(Get("/sortsave.asp?x=fail"));
  const HttpAnswer answer = client.Read();
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "Savetodb fail<p><b>Error</b>: The board failed.</p>");
  server_->Stop();
  EXPECT_TRUE(Logged("error: GET /sortsave.asp?x=fail: fake failure detail"));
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
  for (int waits = 0; waits < 2000 && !LoggedStartingWith("GET /sort.asp?x=huge 200 "); ++waits) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LT(stalled.CountToEnd(), page_size);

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

}  // namespace
}  // namespace vorel::http
