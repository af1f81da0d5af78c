/*
 * Checks that ToString and Parse undo each other and that malformed text gives nullopt.
 */
#include "com/guid.h"

#include <gtest/gtest.h>

namespace vorel::com {
namespace {

TEST(GuidTest, TextFormRoundTrips) {
  Guid g{0x1234ABCD, 0x00EF, 0x4A5B, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF}};
  EXPECT_EQ(g.ToString(), "{1234ABCD-00EF-4A5B-8001-0203040506FF}");
  EXPECT_EQ(Guid::Parse(g.ToString()), g);
  EXPECT_EQ(Guid::Parse("1234abcd-00ef-4a5b-8001-0203040506ff"), g);
  // In turn: empty, a last group of 11 digits, no hyphens, and a G among the hex.
  for (const char* bad :
       {"", "{1234ABCD-00EF-4A5B-8001-0203040506F}", "1234ABCD00EF4A5B80010203040506FF",
        "{1234ABCD-00EF-4A5B-8001-0203040506FG}"}) {
    EXPECT_EQ(Guid::Parse(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace vorel::com
