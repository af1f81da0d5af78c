/*
 * Works out which address a request is credited to. Construction turns the range texts into a
 * constant list that copies share; Trusts scans it, and ClientAddress asks it first about the
 * peer, then about the forwarded hops, nearest first. A hop is believed only because the one to
 * its right was trusted, so the walk must not skip an entry.
 */
#include "http/server_client_address.h"

#include <optional>
#include <stdexcept>

#include "base/ip_address.h"
#include "http/header_lists.h"

namespace vorel::http {

struct TrustedProxies::Ranges {
  std::vector<AddressRange> ranges;
};

namespace {

// Asio reads an IPv4-mapped address with bits ("::ffff:10.0.0.0/104") as an
// IPv6 range, but such a proxy is an IPv4 peer, which no IPv6 range holds:
// the range is refused rather than trusting no one in silence.
bool IsMappedWithBits(std::string_view range) {
  const std::size_t slash = range.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view address = range.substr(0, slash);
  const std::optional<std::string> canonical = CanonicalAddress(address);
  return canonical && address.find(':') != std::string_view::npos &&
         canonical->find(':') == std::string::npos;
}

}  // namespace

TrustedProxies::TrustedProxies() : ranges_(std::make_shared<const Ranges>()) {}

TrustedProxies::TrustedProxies(const std::vector<std::string>& ranges) {
  auto parsed = std::make_shared<Ranges>();
  for (const std::string& text : ranges) {
    std::optional<AddressRange> range = AddressRange::Parse(text);
    if (!range || IsMappedWithBits(text)) {
      throw std::invalid_argument("'" + text + "' is neither an address nor ADDRESS/BITS");
    }
    parsed->ranges.push_back(std::move(*range));
  }
  // Published only once every text has parsed; from here on the list is const, so threads can read
  // it without a lock.
  ranges_ = std::move(parsed);
}

bool TrustedProxies::empty() const { return ranges_->ranges.empty(); }

bool TrustedProxies::Trusts(std::string_view address) const {
  for (const AddressRange& range : ranges_->ranges) {
    if (range.Contains(address)) return true;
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
    std::optional<std::string> address = CanonicalAddress(*hop);
    if (!address) return last_trusted;
    if (!trusted.Trusts(*address)) return std::move(*address);
    last_trusted = std::move(*address);
  }
  return last_trusted;
}

}  // namespace vorel::http
