/*
 * Runs address and range parsing through tables of text and expected result, where a null
 * expectation means the text must be refused. The first two tests compare canonical spellings, of
 * a single address and then of a range; the last parses ranges and asks which addresses they hold.
 * The tests share no state, so a new case is one more row.
 */
#include "base/ip_address.h"

#include <gtest/gtest.h>

namespace vorel {
namespace {

TEST(IpAddressTest, AnAddressInItsShortestForm) {
  const struct {
    const char* text;
    const char* canonical;  // nullptr: no address
  } cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
      {"::ffff:203.0.113.5", "203.0.113.5"},
      {"::1", "::1"},
      {"::", "::"},
      {"", nullptr},
      {"localhost", nullptr},
      {"10.1", nullptr},
      {"010.0.0.1", nullptr},
      {"1.2.3.4.5", nullptr},
      {"256.0.0.1", nullptr},
      {" 192.0.2.7", nullptr},
      {"192.0.2.7:80", nullptr},
      {"[::1]", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanonicalAddress(c.text).value_or("(none)"), c.canonical ? c.canonical : "(none)")
        << c.text;
  }
}

TEST(IpAddressTest, ARangeAsWrittenAndAsKept) {
  const struct {
    const char* text;
    const char* kept;  // nullptr: no range
  } cases[] = {
      {"192.0.2.77/24", "192.0.2.0/24"},
      {"10.0.0.0/8", "10.0.0.0/8"},
      {"0.0.0.0/0", "0.0.0.0/0"},
      {"192.0.2.7/32", "192.0.2.7/32"},
      {"192.0.2.7", "192.0.2.7"},
      {"10.0.0.0/08", "10.0.0.0/8"},
      {"2001:db8:1:2:3::/64", "2001:db8:1:2::/64"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.0/120", "::ffff:192.0.2.0/120"},  // an IPv6 range
      {"192.0.2.0/33", nullptr},
      {"2001:db8::/129", nullptr},
      {"10.0.0.0/", nullptr},
      {"10.0.0.0/x", nullptr},
      {"10.0.0.0/8/8", nullptr},
      {"10.0.0.0/-8", nullptr},
      {"10.0.0.0 /8", nullptr},
      {"/8", nullptr},
      {"example.com", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<AddressRange> range = AddressRange::Parse(c.text);
    EXPECT_EQ(range ? range->text() : "(none)", c.kept ? c.kept : "(none)") << c.text;
  }
}

TEST(IpAddressTest, WhatARangeHolds) {
  const struct {
    const char* range;
    const char* address;
    bool held;
  } cases[] = {
      {"10.0.0.0/8", "10.0.0.0", true},
      {"10.0.0.0/8", "10.255.255.255", true},
      {"10.0.0.0/8", "11.0.0.0", false},
      {"10.0.0.0/8", "9.255.255.255", false},
      {"10.0.0.0/8", "::ffff:10.1.2.3", true},
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "::1", false},
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"2001:db8:1:2::/64", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
      {"2001:db8:1:2::/64", "2001:db8:1:3::", false},
      {"2001:db8::1", "2001:0db8:0:0:0:0:0:1", true},
      {"::/0", "192.0.2.7", false},
      {"::ffff:192.0.2.0/120", "::ffff:192.0.2.9", false},  // the client is IPv4
      {"fe80::%lo/64", "fe80::1%lo", true},
      {"fe80::%lo/64", "fe80::1", false},  // another zone
      {"10.0.0.0/8", "", false},
      {"10.0.0.0/8", "10.0.0.1 ", false},
  };
  for (const auto& c : cases) {
    const std::optional<AddressRange> range = AddressRange::Parse(c.range);
    // Ends the test at a range that fails to parse, as the next line would dereference an empty
    // optional.
    ASSERT_TRUE(range) << c.range;
    EXPECT_EQ(range->Contains(c.address), c.held) << c.range << " holds " << c.address;
  }
}

}  // namespace
}  // namespace vorel
