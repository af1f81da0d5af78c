#include "http/server_listen.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/system/system_error.hpp>

#include "http/server_core.h"

namespace vorel::http {

ListenError::ListenError(std::string address, unsigned short port, std::error_code code)
    : std::system_error(code, "cannot listen on " + address + " port " + std::to_string(port)),
      address_(std::move(address)),
      port_(port) {}

void BindListener(tcp::acceptor& acceptor, const std::string& address, unsigned short port) {
  try {
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    // "::" beside "0.0.0.0" on one port: each socket takes its own family.
    if (endpoint.protocol() == tcp::v6()) acceptor.set_option(asio::ip::v6_only(true));
    acceptor.bind(endpoint);
  } catch (const boost::system::system_error& e) {
    const boost::system::error_code& code = e.code();
    throw ListenError(address, port, std::error_code(code.value(), std::generic_category()));
  }
}

void CheckListenable(const std::vector<std::string>& addresses, unsigned short port) {
  asio::io_context ioc;
  for (const std::string& address : addresses) {
    tcp::acceptor acceptor(ioc);
    BindListener(acceptor, address, port);
  }
}

}  // namespace vorel::http
