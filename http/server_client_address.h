// Which address a request comes from: the peer's, or, when the peer is a
// reverse proxy the operator trusts (--trusted-proxy), the one the proxies
// name in X-Forwarded-For. The access log and the pages' REMOTE_ADDR (rate
// limits, bans) both take it from here. Pure; TrustedProxies is constant
// after construction and may be read by any thread.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::http {

class TrustedProxies {
 public:
  TrustedProxies();  // trusts no one
  // Each range is an address or ADDR/BITS, IPv4 or IPv6 ("127.0.0.1",
  // "10.0.0.0/8", "fd00::/8"). Throws std::invalid_argument naming a range
  // that is neither.
  explicit TrustedProxies(const std::vector<std::string>& ranges);

  bool empty() const;
  // Whether `address` (as text) lies in one of the ranges.
  bool Trusts(std::string_view address) const;

 private:
  struct Ranges;
  std::shared_ptr<const Ranges> ranges_;  // never null
};

// The client's address, as text in its shortest form ("192.0.2.7",
// "2001:db8::1"; an IPv4-mapped IPv6 address as IPv4). From a peer that is
// not trusted it is the peer's, whatever the request says. From a trusted
// peer the X-Forwarded-For list (its fields in order, as `forwarded_for`)
// is walked from the right, past the addresses of trusted proxies: the
// first untrusted address is the client's; when all are trusted, the
// leftmost. An entry that is no address (a proxy that passes on whatever
// it was sent, "unknown") ends the walk: the address is then the last
// trusted hop's, the one right of that entry, since nothing left of it was
// vouched for.
std::string ClientAddress(std::string_view peer, std::span<const std::string_view> forwarded_for,
                          const TrustedProxies& trusted);

}  // namespace vorel::http
