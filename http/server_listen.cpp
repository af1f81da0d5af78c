/*
 * Turns listen addresses from text into bound sockets. ParseListenAddress splits and normalises
 * the text, BindListener opens and binds one acceptor, and CheckListenable runs the same binding
 * on throwaway acceptors, so a check fails with the same ListenError as a real bind.
 */
#include "http/server_listen.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/system/system_error.hpp>

#include "base/ip_address.h"
#include "base/whole_number.h"
#include "http/server_core.h"

namespace vorel::http {

// The base is initialised first, so the message is built before the address is moved into its
// member.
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
    // make_address reports text that is no address with the same exception type, so that too
    // arrives as a ListenError.
    const boost::system::error_code& code = e.code();
    throw ListenError(address, port, std::error_code(code.value(), std::generic_category()));
  }
}

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view address = text.substr(0, colon);
  const std::string_view port_text = text.substr(colon + 1);
  if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = address.substr(1, address.size() - 2);
    if (address.find(':') == std::string_view::npos) return std::nullopt;
  } else if (address.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<std::string> canonical = CanonicalAddress(address);
  const std::optional<unsigned short> port =
      port_text.size() <= 5 ? ParseWholeNumber<unsigned short>(port_text) : std::nullopt;
  if (!canonical || !port) return std::nullopt;
  return ListenAddress{*canonical, *port};
}

void CheckListenable(const std::vector<std::string>& addresses, unsigned short port) {
  asio::io_context ioc;
  for (const std::string& address : addresses) {
    // Closed at the end of each turn, so the check itself keeps no port taken.
    tcp::acceptor acceptor(ioc);
    BindListener(acceptor, address, port);
  }
}

}  // namespace vorel::http
