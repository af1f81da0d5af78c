/*
 * Feeds a table of texts to ParseListenAddress and compares each result with the expected one,
 * first whether there is a value at all, then its address and port.
 */
#include "http/server_listen.h"

#include <gtest/gtest.h>

namespace vorel::http {
namespace {

TEST(ServerListenTest, AListenAddressIsAnAddressAndAPortInOneText) {
  const struct {
    const char* text;
    // nullopt where the text must be refused; otherwise the address in canonical form, so
    // "[2001:DB8::1]:0" expects "2001:db8::1" and port 0.
    std::optional<ListenAddress> parsed;
  } cases[] = {
      {"127.0.0.1:9464", ListenAddress{"127.0.0.1", 9464}},
      {"0.0.0.0:0", ListenAddress{"0.0.0.0", 0}},
      {"[::1]:9464", ListenAddress{"::1", 9464}},
      {"[2001:db8:0::1]:80", ListenAddress{"2001:db8::1", 80}},
      {"[2001:DB8::1]:0", ListenAddress{"2001:db8::1", 0}},
      {"0.0.0.0:65535", ListenAddress{"0.0.0.0", 65535}},
      {"::1:9464", std::nullopt},  // IPv6 without brackets
      {"[127.0.0.1]:9464", std::nullopt},
      {"localhost:9464", std::nullopt},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:+80", std::nullopt},
      {"127.0.0.1:-1", std::nullopt},
      {"[127.0.0.1:8081", std::nullopt},
      {"127.0.0.1:009464", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ListenAddress> parsed = ParseListenAddress(c.text);
    // Fatal, as the lines below dereference both optionals: once it passes, testing `parsed` alone
    // covers `c.parsed` too.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.text;
    if (!parsed) continue;
    EXPECT_EQ(parsed->address, c.parsed->address) << c.text;
    EXPECT_EQ(parsed->port, c.parsed->port) << c.text;
  }
}

}  // namespace
}  // namespace vorel::http
