// Where the server listens: a listening socket bound to an address and a
// port the one way the server binds them, and the error that names the
// address and the port it could not have, so the caller can say what to do.
// Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorel::http {

class ListenError : public std::system_error {
 public:
  ListenError(std::string address, unsigned short port, std::error_code code);

  const std::string& address() const { return address_; }
  unsigned short port() const { return port_; }

 private:
  std::string address_;
  unsigned short port_;
};

// An address and a port to listen on, as one text.
struct ListenAddress {
  std::string address;  // as CanonicalAddress writes it
  unsigned short port = 0;
};
// "127.0.0.1:9464", "[::1]:9464"; nullopt for anything else (a host name, no
// port, a port beyond 65535, an IPv6 address without its brackets).
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// Binds a socket to each address at `port` as the server would and lets it
// go: throws ListenError for the first one the server could not listen on.
// Port 0 stands for any free port. Makes nothing that stays.
void CheckListenable(const std::vector<std::string>& addresses, unsigned short port);

}  // namespace vorel::http
