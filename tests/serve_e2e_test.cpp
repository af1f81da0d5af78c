// `vorel serve` against raw bytes: a post whose end its header can't tell
// stores nothing, and a stop closes a half-sent request at its timeout.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include "base/testing/temp_folder.h"
#include "tests/board_database.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One raw connection to the server: sends bytes as they are, reads to its end.
class RawConnection {
 public:
  explicit RawConnection(unsigned short port) : socket_(io_) {
    socket_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  void Send(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Everything up to the first blank line.
  std::string ReadHead() {
    const std::size_t end = asio::read_until(socket_, asio::dynamic_buffer(buffered_), "\r\n\r\n");
    std::string head = buffered_.substr(0, end);
    buffered_.erase(0, end);
    return head;
  }
  // Everything the server still sends until it closes the connection.
  std::string ReadToEnd() {
    boost::system::error_code ec;
    asio::read(socket_, asio::dynamic_buffer(buffered_), ec);
    return std::exchange(buffered_, {});
  }

 private:
  asio::io_context io_;
  tcp::socket socket_;
  std::string buffered_;
};

// A post with "Transfer-Encoding: xchunked" was read as having no body: the
// save stored an empty entry and the body ran as a second request.
TEST(ServeE2eTest, PostWithAnUnknownTransferCodingStoresNothingAndRunsNoSecondRequest) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient(server.port()).Get("/sort.asp");  // the table is made
  RawConnection connection(server.port());
  connection.Send(
      "POST /sortsave.asp HTTP/1.1\r\nHost: t\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: xchunked\r\n\r\n"
      "GET /sortsave.asp HTTP/1.1\r\nHost: t\r\n\r\n");
  const std::string head = connection.ReadHead();
  EXPECT_EQ(head.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << head;
  EXPECT_EQ(connection.ReadToEnd().find("HTTP/1.1"), std::string::npos);  // one answer only
  EXPECT_TRUE(ReadBoard(server.data_dir()).empty());
}

// A stop waited for a half-sent request until the read timeout (30 s).
TEST(ServeE2eTest, StopClosesAHalfSentRequestAfterTheStopTimeoutAndSaysSo) {
  TempFolder folder;
  ServerProcess server(folder.path(), {"--stop-timeout", "1"});
  RawConnection connection(server.port());
  connection.Send(
      "POST /sortsave.asp HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 20\r\n\r\n");
  ASSERT_EQ(connection.ReadHead().rfind("HTTP/1.1 100 Continue\r\n", 0), 0u);
  connection.Send("Name=half");
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(connection.ReadToEnd(), "");  // closed without an answer
  EXPECT_NE(server.ErrorLog().find("stop: closed 1 connection still reading a request after 1 s\n"),
            std::string::npos)
      << server.ErrorLog();
}

}  // namespace
}  // namespace vorel::testing
