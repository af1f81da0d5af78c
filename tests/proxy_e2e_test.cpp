// `vorel serve` behind Debian's real nginx on loopback: X-Forwarded-For
// names the client only when it comes from a proxy vorel trusts. The test's
// client connects from 127.0.0.2, so the address nginx saw differs from
// nginx's own (127.0.0.1) and from the forged one it sends.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/temp_folder.h"
#include "tests/nginx_process.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr const char* kClient = "127.0.0.2";
constexpr const char* kForged = "203.0.113.66";

// One GET from 127.0.0.2 with a forged X-Forwarded-For; the status.
int ForgedGet(unsigned short port, const std::string& target) {
  asio::io_context io;
  tcp::socket socket(io);
  socket.open(tcp::v4());
  socket.bind(tcp::endpoint(asio::ip::make_address(kClient), 0));
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  const std::string request = "GET " + target +
                              " HTTP/1.1\r\nHost: board.example\r\nX-Forwarded-For: " + kForged +
                              "\r\nConnection: close\r\n\r\n";
  asio::write(socket, asio::buffer(request));
  std::string answer;
  boost::system::error_code ec;
  asio::read(socket, asio::dynamic_buffer(answer), ec);
  return answer.size() >= 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

// The client address of the access line of `target` (its first field).
std::string LoggedClientOf(const std::filesystem::path& access_log, const std::string& target) {
  std::ifstream in(access_log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" \"GET " + target + " HTTP/1.1\" ") != std::string::npos) {
      return line.substr(0, line.find(' '));
    }
  }
  return "(no line for " + target + ")";
}

class ProxyE2eTest : public ::testing::Test {
 protected:
  std::filesystem::path access_log() const { return folder_.path() / "access.log"; }
  std::vector<std::string> ServeArgs(std::vector<std::string> more) const {
    more.insert(more.begin(), {"--access-log", access_log().string()});
    return more;
  }

  TempFolder folder_;
  TempFolder nginx_folder_;
};

TEST_F(ProxyE2eTest, BehindATrustedNginxTheClientIsTheAddressNginxSaw) {
  ServerProcess server(folder_.path(), ServeArgs({"--trusted-proxy", "127.0.0.1"}));
  NginxProcess nginx(nginx_folder_.path(), server.port());
  EXPECT_EQ(ForgedGet(nginx.port(), "/sort.asp?nextrecord=30"), 200) << nginx.ErrorLog();
  // Straight to vorel from an untrusted peer the header counts for nothing.
  EXPECT_EQ(ForgedGet(server.port(), "/sort.asp"), 200);
  ASSERT_EQ(server.Stop(), 0);
  EXPECT_EQ(LoggedClientOf(access_log(), "/sort.asp?nextrecord=30"), kClient);
  EXPECT_EQ(LoggedClientOf(access_log(), "/sort.asp"), kClient);
}

TEST_F(ProxyE2eTest, TrustingNoProxyTheHeaderIsIgnored) {
  ServerProcess server(folder_.path(), ServeArgs({}));
  NginxProcess nginx(nginx_folder_.path(), server.port());
  EXPECT_EQ(ForgedGet(nginx.port(), "/sort.asp?nextrecord=30"), 200) << nginx.ErrorLog();
  ASSERT_EQ(server.Stop(), 0);
  EXPECT_EQ(LoggedClientOf(access_log(), "/sort.asp?nextrecord=30"), "127.0.0.1")
      << "nginx's own address";
}

}  // namespace
}  // namespace vorel::testing
