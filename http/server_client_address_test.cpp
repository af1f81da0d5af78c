/*
 * Pins down which peers count as trusted proxies and which address is taken as the client's. The
 * tests run tables of cases, and a failing row prints its address, range or label so it can be
 * told from its neighbours. No sockets are opened: peers and header fields are handed in as plain
 * text.
 */
#include "http/server_client_address.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorel::http {
namespace {

TEST(TrustedProxiesTest, AddressesAndRangesOfBothFamilies) {
  const TrustedProxies trusted(
      {"127.0.0.1", "10.0.0.0/8", "192.168.1.0/24", "::1", "fd00::/8", "2001:db8:1::/48"});
  const struct {
    const char* address;
    bool trusted;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.2", false},
      {"10.255.0.1", true},
      {"11.0.0.1", false},
      {"192.168.1.77", true},
      {"192.168.2.1", false},
      {"::1", true},
      {"::2", false},
      {"fd12:3456::1", true},
      {"fe80::1", false},
      {"2001:db8:1:ff::9", true},
      {"2001:db8:2::1", false},
      {"::ffff:10.1.2.3", true},  // an IPv4 peer on an IPv6 socket
      {"", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(trusted.Trusts(c.address), c.trusted) << c.address;
  EXPECT_TRUE(TrustedProxies().empty());
  EXPECT_FALSE(TrustedProxies().Trusts("127.0.0.1"));
}

TEST(TrustedProxiesTest, ARangeThatIsNoneIsRefusedByName) {
  for (const char* range : {"", "localhost", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.0/x",
                            "1.2.3.4.5", "10.0.0.0/8/8", "::ffff:10.0.0.0/104"}) {
    try {
      // A valid range comes first, so the message has to name the second one.
      TrustedProxies trusted({"127.0.0.1", range});
      ADD_FAILURE() << "took '" << range << "'";
    } catch (const std::invalid_argument& e) {
      // The quotes are part of the search: a bare empty range would be found in any message,
      // whereas '' must really stand there.
      EXPECT_NE(std::string(e.what()).find(std::string("'") + range + "'"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ClientAddressTest, ForwardedForCountsOnlyFromTrustedProxies) {
  const TrustedProxies trusted({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
  const struct {
    const char* label;
    const char* peer;
    std::vector<std::string_view> forwarded_for;
    const char* client;
  } cases[] = {
      {"no header", "127.0.0.1", {}, "127.0.0.1"},
      {"an untrusted peer's header is ignored", "198.51.100.9", {"203.0.113.5"}, "198.51.100.9"},
      {"one trusted proxy", "127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
      {"a forged entry left of the real one", "127.0.0.1", {"6.6.6.6, 203.0.113.5"}, "203.0.113.5"},
      {"a chain of trusted proxies",
       "127.0.0.1",
       {"203.0.113.5, 10.0.0.2, 10.1.0.3"},
       "203.0.113.5"},
      {"several header fields are one list",
       "10.0.0.1",
       {"6.6.6.6, 203.0.113.5", "10.0.0.2"},
       "203.0.113.5"},
      {"all trusted: the leftmost", "127.0.0.1", {"10.0.0.7, 10.0.0.2"}, "10.0.0.7"},
      {"IPv6 client, shortest form", "fd00::1", {"2001:DB8:0:0:0:0:0:1"}, "2001:db8::1"},
      {"IPv4-mapped client", "127.0.0.1", {"::ffff:203.0.113.5"}, "203.0.113.5"},
      {"blanks and empty items", "127.0.0.1", {" ,\t203.0.113.5 , ,"}, "203.0.113.5"},
      {"malformed last entry: the proxy itself",
       "127.0.0.1",
       {"203.0.113.5, unknown"},
       "127.0.0.1"},
      {"malformed behind a trusted hop: that hop",
       "127.0.0.1",
       {"6.6.6.6, garbage, 10.0.0.2"},
       "10.0.0.2"},
      {"an entry with a port is no address", "127.0.0.1", {"203.0.113.5:4711"}, "127.0.0.1"},
      {"a forged line end", "127.0.0.1", {"203.0.113.5\r\nX: y"}, "127.0.0.1"},
      {"an unknown peer", "", {"203.0.113.5"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClientAddress(c.peer, c.forwarded_for, trusted), c.client) << c.label;
  }
  // The empty braces make a default TrustedProxies, so even a loopback peer's header is ignored.
  // The temporary vector lives until the full expression ends, long enough for the span over it.
  EXPECT_EQ(ClientAddress("127.0.0.1", std::vector<std::string_view>{"203.0.113.5"}, {}),
            "127.0.0.1")
      << "trusting no one";
}

}  // namespace
}  // namespace vorel::http
