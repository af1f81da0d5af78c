#include "http/server_client_address.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <optional>
#include <stdexcept>

#include "http/header_lists.h"

namespace vorel::http {
namespace ip = boost::asio::ip;

struct TrustedProxies::Ranges {
  std::vector<ip::network_v4> v4;  // canonical: no host bits
  std::vector<ip::network_v6> v6;
};

namespace {

// An address as text; an IPv4-mapped IPv6 address as the IPv4 one, as the
// socket of an IPv6 listener reports an IPv4 peer.
std::optional<ip::address> ParseAddress(std::string_view text) {
  boost::system::error_code ec;
  ip::address address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = ip::make_address_v4(ip::v4_mapped, address.to_v6());
  }
  return address;
}

}  // namespace

TrustedProxies::TrustedProxies() : ranges_(std::make_shared<const Ranges>()) {}

TrustedProxies::TrustedProxies(const std::vector<std::string>& ranges) {
  auto parsed = std::make_shared<Ranges>();
  for (const std::string& range : ranges) {
    const std::size_t slash = range.find('/');
    const std::optional<ip::address> address = ParseAddress(range.substr(0, slash));
    boost::system::error_code ec;
    if (address && address->is_v4()) {
      const ip::network_v4 network = slash == std::string::npos
                                         ? ip::network_v4(address->to_v4(), 32)
                                         : ip::make_network_v4(range, ec);
      if (!ec) {
        parsed->v4.push_back(network.canonical());
        continue;
      }
    } else if (address) {
      const ip::network_v6 network = slash == std::string::npos
                                         ? ip::network_v6(address->to_v6(), 128)
                                         : ip::make_network_v6(range, ec);
      if (!ec) {
        parsed->v6.push_back(network.canonical());
        continue;
      }
    }
    throw std::invalid_argument("'" + range + "' is neither an address nor ADDRESS/BITS");
  }
  ranges_ = std::move(parsed);
}

bool TrustedProxies::empty() const { return ranges_->v4.empty() && ranges_->v6.empty(); }

bool TrustedProxies::Trusts(std::string_view text) const {
  const std::optional<ip::address> address = ParseAddress(text);
  if (!address) return false;
  if (address->is_v4()) {
    for (const ip::network_v4& range : ranges_->v4) {
      if (ip::network_v4(address->to_v4(), range.prefix_length()).canonical() == range) return true;
    }
    return false;
  }
  for (const ip::network_v6& range : ranges_->v6) {
    if (ip::network_v6(address->to_v6(), range.prefix_length()).canonical() == range) return true;
  }
  return false;
}

std::string ClientAddress(std::string_view peer, std::span<const std::string_view> forwarded_for,
                          const TrustedProxies& trusted) {
  if (trusted.empty() || forwarded_for.empty() || !trusted.Trusts(peer)) return std::string(peer);
  std::vector<std::string_view> hops;
  for (std::string_view field : forwarded_for) {
    while (const std::optional<std::string_view> item = NextListItem(field)) hops.push_back(*item);
  }
  std::string last_trusted(peer);
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    const std::optional<ip::address> address = ParseAddress(*hop);
    if (!address) return last_trusted;
    std::string text = address->to_string();
    if (!trusted.Trusts(text)) return text;
    last_trusted = std::move(text);
  }
  return last_trusted;
}

}  // namespace vorel::http
