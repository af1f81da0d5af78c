/*
 * Exercises the lookups that object_factory.cpp keeps between calls, through ClassIdFromProgId
 * alone, so no module is loaded. The fixture points the registry setting at a file in a temporary
 * folder; the test then edits that file through the registry functions and expects the next lookup
 * to agree.
 */
#include "com/object_factory.h"

#include <gtest/gtest.h>

#include "com/registry.h"
#include "base/settings.h"
#include "base/testing/temp_folder.h"

namespace vorel::com {
namespace {

const char kFirst[] = "{11111111-2222-3333-4444-555555555555}";
// As long as kFirst, so swapping the two leaves the file's size unchanged and only its other
// identity fields can show the write.
const char kSecond[] = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";

class ObjectFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::Set(registry::kRegistryFileSetting, (folder_.path() / "registry.ini").string());
  }
  void TearDown() override { settings::Clear(registry::kRegistryFileSetting); }

  static std::optional<Guid> ClassOf(std::string_view progid) {
    Guid clsid;
    if (Failed(ClassIdFromProgId(progid, &clsid))) return std::nullopt;
    return clsid;
  }

  vorel::testing::TempFolder folder_;
};

// Lookups are kept between calls, yet every change to the registry file
// (a new value of the same length, a removal, another file) is seen at once.
TEST_F(ObjectFactoryTest, KeptLookupsFollowTheRegistryFile) {
  // The miss is kept as well, so the next lookup also proves that a kept miss is dropped.
  EXPECT_EQ(ClassOf("vorel.book"), std::nullopt);
  ASSERT_EQ(registry::SetValue("vorel.book\\CLSID", "@", kFirst), HResult::kOk);
  EXPECT_EQ(ClassOf("vorel.book"), Guid::Parse(kFirst));
  EXPECT_EQ(ClassOf("vorel.book"), Guid::Parse(kFirst));
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(registry::SetValue("vorel.book\\CLSID", "@", kSecond), HResult::kOk);
    EXPECT_EQ(ClassOf("vorel.book"), Guid::Parse(kSecond)) << "round " << round;
    ASSERT_EQ(registry::SetValue("vorel.book\\CLSID", "@", kFirst), HResult::kOk);
    EXPECT_EQ(ClassOf("vorel.book"), Guid::Parse(kFirst)) << "round " << round;
  }
  // Only the subkey vorel.book\CLSID was ever written; deleting its parent path still removes it
  // and answers kOk.
  ASSERT_EQ(registry::DeleteKey("vorel.book"), HResult::kOk);
  EXPECT_EQ(ClassOf("vorel.book"), std::nullopt);

  vorel::testing::TempFolder other;
  settings::Set(registry::kRegistryFileSetting, (other.path() / "registry.ini").string());
  EXPECT_EQ(ClassOf("vorel.book"), std::nullopt);
}

}  // namespace
}  // namespace vorel::com
