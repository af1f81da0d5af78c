/*
 * Tests the registry functions against a real file, from plain lookups to four threads writing at
 * once. The fixture gives each process its own folder by process id and removes it after each
 * test, so every test starts without a registry file.
 */
#include "com/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "base/settings.h"

namespace vorel::com::registry {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorel-registry-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The folder "sub" is not made here, so the first write has to create it.
    settings::Set(kRegistryFileSetting, (dir_ / "sub" / "registry.ini").string());
  }
  void TearDown() override {
    settings::Clear(kRegistryFileSetting);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(RegistryTest, ValuesByKeyAndNameIgnoringCase) {
  EXPECT_EQ(GetValue("CLSID\\{X}", "@"), std::nullopt);
  ASSERT_EQ(SetValue("CLSID\\{X}\\InprocServer32", "@", "/lib/a.so"), HResult::kOk);
  ASSERT_EQ(SetValue("CLSID\\{X}\\InprocServer32", "ThreadingModel", "Apartment"), HResult::kOk);
  // Other case, same key and name: this replaces the value above instead of adding a second one.
  ASSERT_EQ(SetValue("clsid\\{x}\\inprocserver32", "@", "/lib/b.so"), HResult::kOk);
  EXPECT_EQ(GetValue("CLSID\\{X}\\INPROCSERVER32", "@"), "/lib/b.so");
  EXPECT_EQ(GetValue("CLSID\\{X}\\InprocServer32", "threadingmodel"), "Apartment");
  EXPECT_EQ(GetValue("CLSID\\{X}\\InprocServer32", "Other"), std::nullopt);
}

TEST_F(RegistryTest, DeleteKeyTakesSubkeysAndLeavesTheRest) {
  ASSERT_EQ(SetValue("A", "@", "1"), HResult::kOk);
  ASSERT_EQ(SetValue("A\\B", "@", "2"), HResult::kOk);
  // Shares the prefix "A" but is no subkey, so it must outlive the deletion.
  ASSERT_EQ(SetValue("AB", "@", "3"), HResult::kOk);
  EXPECT_EQ(DeleteKey("a"), HResult::kOk);
  EXPECT_EQ(GetValue("A", "@"), std::nullopt);
  EXPECT_EQ(GetValue("A\\B", "@"), std::nullopt);
  EXPECT_EQ(GetValue("AB", "@"), "3");
  EXPECT_EQ(DeleteKey("A"), HResult::kFalse);
}

TEST_F(RegistryTest, RefusesTextThatWouldBreakTheFile) {
  EXPECT_EQ(SetValue("A\nB", "@", "1"), HResult::kInvalidArg);
  EXPECT_EQ(SetValue("A", "x=y", "1"), HResult::kInvalidArg);
  // Written as is, this value would open a section [B] at the next read.
  EXPECT_EQ(SetValue("A", "@", "1\n[B]"), HResult::kInvalidArg);
  EXPECT_EQ(SetValue("[A]", "@", "1"), HResult::kInvalidArg);
}

// Each SetValue rewrites the whole file, so an edit based on a stale read would drop another
// thread's values. All 4 x 25 = 100 must be there at the end, which also covers the results the
// threads ignore.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) {
        SetValue("K" + std::to_string(t), "v" + std::to_string(i), std::to_string(i));
      }
    });
  }
  for (auto& w : writers) w.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(GetValue("K" + std::to_string(t), "v" + std::to_string(i)), std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace vorel::com::registry
