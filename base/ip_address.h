// Internet addresses and CIDR ranges written as text, IPv4 or IPv6, read by
// Boost.Asio for the bans and the trusted proxies. An IPv4 client seen
// through an IPv6 socket (an IPv4-mapped IPv6 address) is the IPv4 address
// it maps. Plain values, constant after construction; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel {

// The address in its shortest form ("192.0.2.7", "2001:db8::1"; an
// IPv4-mapped one as IPv4), or nullopt for text that is no address (a host
// name, a port after it, blanks around it, a short form such as "10.1").
std::optional<std::string> CanonicalAddress(std::string_view text);

// ADDRESS/BITS, or an address alone: the range of that one address.
class AddressRange {
 public:
  // "10.0.0.0/8", "2001:db8::/32", "192.0.2.7"; nullopt for text that is
  // none (no address, no bits after the slash, more bits than the family
  // has, anything after them). With bits, an address written as IPv6 is an
  // IPv6 range, an IPv4-mapped one too.
  static std::optional<AddressRange> Parse(std::string_view text);

  // Whether the address (as text, as CanonicalAddress reads it) lies in the
  // range. An IPv4 range holds no IPv6 address and the other way round; an
  // IPv6 range with a zone ("fe80::%eth0/64") holds only that zone's.
  bool Contains(std::string_view address) const;

  // "192.0.2.0/24" with the host bits cleared; an address alone as
  // CanonicalAddress writes it.
  const std::string& text() const { return text_; }

 private:
  AddressRange() = default;

  std::string text_;
  bool v6_ = false;
  std::uint8_t bits_ = 0;
  std::array<unsigned char, 16> network_{};  // an IPv4 one in the first four
  unsigned long zone_ = 0;                   // an IPv6 scope id, or 0
};

}  // namespace vorel
