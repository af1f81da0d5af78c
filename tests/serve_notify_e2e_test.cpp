// `vorel serve` tells a service manager when it is ready and when it stops:
// READY=1 once it listens, STOPPING=1 on SIGTERM, as datagrams on the unix
// socket $NOTIFY_SOCKET names (here one the test made).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

// The service manager's end: a datagram socket bound to a path.
class FakeNotifySocket {
 public:
  explicit FakeNotifySocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      throw std::runtime_error("cannot bind " + path.string());
    }
  }
  ~FakeNotifySocket() { ::close(fd_); }

  // The next datagram; empty when none comes (a guard against a hang, not
  // a measure: a minute is far more than a start or stop takes).
  std::string Next() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 60'000) != 1) return {};
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  std::string Variable() const { return "NOTIFY_SOCKET=" + path_.string(); }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

TEST(ServeNotifyTest, ReadyOnceListeningAndStoppingOnSigterm) {
  TempFolder folder;
  FakeNotifySocket manager(folder.path() / "notify");
  Command command = TestServeCommand(folder.path());
  command.env.push_back(manager.Variable());
  ServerProcess server(folder.path(), command);

  EXPECT_EQ(manager.Next(), "READY=1");
  EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp").status, 200);
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(manager.Next(), "STOPPING=1");
}

}  // namespace
}  // namespace vorel::testing
