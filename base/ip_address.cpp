/*
 * Turns text into Boost.Asio addresses and compares networks as bytes. Parse stores a range's
 * family, prefix length, masked bytes and zone; Contains masks the given address to the same
 * length and compares. Both use NetworkBytes, so the two sides always have the same layout.
 */
#include "base/ip_address.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

namespace vorel {
namespace {

namespace ip = boost::asio::ip;

std::optional<ip::address> AddressOf(std::string_view text) {
  boost::system::error_code ec;
  const ip::address address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return ip::make_address_v4(ip::v4_mapped, address.to_v6());
  }
  return address;
}

// The network of `bits` the address lies in, as the bytes a range keeps
// (the zone of an IPv6 address is kept apart).
std::array<unsigned char, 16> NetworkBytes(const ip::address& address, unsigned short bits) {
  // An IPv4 network fills four bytes and leaves twelve zero, so whole arrays can be compared.
  std::array<unsigned char, 16> kept{};
  if (address.is_v6())
    return ip::network_v6(address.to_v6(), bits).canonical().address().to_bytes();
  const ip::address_v4::bytes_type bytes =
      ip::network_v4(address.to_v4(), bits).canonical().address().to_bytes();
  std::copy(bytes.begin(), bytes.end(), kept.begin());
  return kept;
}

// An IPv6 address's zone ("fe80::1%eth0"); a range and an address match
// only within one zone.
unsigned long ZoneOf(const ip::address& address) {
  return address.is_v6() ? address.to_v6().scope_id() : 0;
}

}  // namespace

std::optional<std::string> CanonicalAddress(std::string_view text) {
  const std::optional<ip::address> address = AddressOf(text);
  if (!address) return std::nullopt;
  return address->to_string();
}

std::optional<AddressRange> AddressRange::Parse(std::string_view text) {
  const std::string value(text);
  std::optional<ip::address> address;
  unsigned short bits = 0;
  AddressRange range;
  boost::system::error_code ec;
  // Without a slash the range is one address, with all its bits: 32, or 128 for IPv6. With one, a
  // colon tells IPv6 from IPv4.
  if (value.find('/') == std::string::npos) {
    address = AddressOf(value);
    if (!address) return std::nullopt;
    bits = address->is_v6() ? 128 : 32;
    range.text_ = address->to_string();
  } else if (value.find(':') == std::string::npos) {
    const ip::network_v4 network = ip::make_network_v4(value, ec).canonical();
    if (ec) return std::nullopt;
    address = network.address();
    bits = network.prefix_length();
    range.text_ = network.to_string();
  } else {
    const ip::network_v6 network = ip::make_network_v6(value, ec).canonical();
    if (ec) return std::nullopt;
    address = network.address();
    bits = network.prefix_length();
    range.text_ = network.to_string();
  }
  range.v6_ = address->is_v6();
  range.bits_ = static_cast<std::uint8_t>(bits);
  range.network_ = NetworkBytes(*address, bits);
  range.zone_ = ZoneOf(*address);
  return range;
}

bool AddressRange::Contains(std::string_view text) const {
  const std::optional<ip::address> address = AddressOf(text);
  return address && address->is_v6() == v6_ && ZoneOf(*address) == zone_ &&
         NetworkBytes(*address, bits_) == network_;
}

}  // namespace vorel
