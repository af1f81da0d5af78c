/*
 * Sends one HTTP/1.1 request at a time over a blocking TCP connection, which the HttpClient
 * constructor opens and later calls reuse. Get and Post only fill in arguments for Send, which
 * writes the request, reads the whole answer and copies it into an HttpReply. A failed connect,
 * write or read throws. FormEncode and Form prepare the query values and bodies that callers pass
 * in.
 */
#include "tests/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/ascii_case.h"

namespace vorel::testing {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// An absent field and an empty one both give "". For a repeated field such as Set-Cookie this
// returns just one value; walk headers to see them all.
std::string HttpReply::Header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// io comes first because stream is built on it and must be destroyed before it. buffer lives as
// long as the connection, since a read may take in bytes beyond the current answer.
struct HttpClient::Impl {
  boost::asio::io_context io;
  beast::tcp_stream stream{io};
  beast::flat_buffer buffer;
  std::string host;  // the Host field: "127.0.0.1:8080", "[::1]:8080"
};

HttpClient::HttpClient(unsigned short port, const std::string& address, const std::string& from)
    : impl_(std::make_unique<Impl>()) {
  const auto ip = boost::asio::ip::make_address(address);
  impl_->host = (ip.is_v6() ? "[" + address + "]" : address) + ":" + std::to_string(port);
  // The local address must be bound before connecting, and be of the same family as the target;
  // port 0 lets the system choose one.
  if (!from.empty()) {
    tcp::socket& socket = impl_->stream.socket();
    socket.open(ip.is_v6() ? tcp::v6() : tcp::v4());
    socket.bind(tcp::endpoint(boost::asio::ip::make_address(from), 0));
  }
  impl_->stream.connect(tcp::endpoint(ip, port));
}

HttpClient::~HttpClient() {
  beast::error_code ec;
  // With ec the call reports an error instead of throwing, so a connection the server has already
  // closed does no harm in the destructor.
  impl_->stream.socket().shutdown(tcp::socket::shutdown_both, ec);
}

HttpReply HttpClient::Get(const std::string& target, const std::vector<std::string>& headers) {
  return Send("GET", target, "", headers);
}

HttpReply HttpClient::Post(const std::string& target, const std::string& form_body,
                           const std::vector<std::string>& headers) {
  std::vector<std::string> all = {"Content-Type: application/x-www-form-urlencoded"};
  all.insert(all.end(), headers.begin(), headers.end());
  return Send("POST", target, form_body, all);
}

HttpReply HttpClient::Send(const std::string& method, const std::string& target,
                           const std::string& body, const std::vector<std::string>& headers) {
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, impl_->host);
  for (const std::string& h : headers) {
    const auto colon = h.find(':');
    std::string value = h.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    // set replaces a field of the same name, so a caller's header overrides Host or Post's
    // Content-Type, and of two Cookie entries only the last is sent.
    req.set(h.substr(0, colon), value);
  }
  // An empty POST still goes through here, so that it announces a Content-Length of 0.
  if (!body.empty() || method == "POST") {
    req.body() = body;
    req.prepare_payload();
  }
  http::write(impl_->stream, req);
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  // Such an answer may still state a Content-Length, and without the skip the read would wait for
  // bytes that never come.
  parser.skip(method == "HEAD");  // an answer to HEAD has no body
  http::read(impl_->stream, impl_->buffer, parser);
  auto& res = parser.get();
  HttpReply reply;
  reply.status = static_cast<int>(res.result_int());
  for (const auto& field : res) {
    reply.headers.emplace(FoldedAsciiCase(std::string(field.name_string())),
                          std::string(field.value()));
  }
  reply.body = res.body();
  return reply;
}

// Works byte by byte on the UTF-8 text: 小 becomes %E5%B0%8F and a space %20, not a plus sign. c is
// unsigned so that bytes above 127 give valid kHex indexes.
std::string FormEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Fields come out in the map's name order, not the order written: b = "x&y" and a = "1 2" give
// a=1%202&b=x%26y.
std::string Form(const std::map<std::string, std::string>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += FormEncode(name) + "=" + FormEncode(value);
  }
  return body;
}

}  // namespace vorel::testing
