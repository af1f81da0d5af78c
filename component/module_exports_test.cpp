// The module's boundary: the symbols it shows, and its C entry points
// answering with result codes whatever happens inside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "component/export_guard.h"
#include "com/object_factory.h"
#include "com/registry.h"
#include "base/settings.h"
#include "base/testing/failing_allocations.h"
#include "base/testing/temp_folder.h"

namespace vorel::component {
namespace {

namespace fs = std::filesystem;
using com::HResult;

fs::path ModuleFile() {
  // The module is built next to the test executable.
  return fs::read_symlink("/proc/self/exe").parent_path() / "libvorel_book.so";
}

// The names of the defined symbols in the file's dynamic symbol table, as
// nm lists them, but for version names (absolute symbols a version script
// may add).
std::set<std::string> DynamicSymbols(const fs::path& file) {
  const std::string command =
      std::string(VOREL_NM) + " -D --defined-only --format=posix '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  std::array<char, 4096> buffer;
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), got);
  }
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  std::set<std::string> names;
  std::istringstream lines(output);
  for (std::string name, type, rest; lines >> name >> type && std::getline(lines, rest);) {
    if (type != "A") names.insert(name);
  }
  return names;
}

TEST(ModuleExportsTest, ShowsExactlyTheFourEntryPoints) {
  const std::set<std::string> expected{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                       "DllUnregisterServer"};
  EXPECT_EQ(DynamicSymbols(ModuleFile()), expected);
}

TEST(ModuleExportsTest, GuardTurnsEveryExceptionIntoAResult) {
  struct Case {
    const char* label;
    void (*body)();
    HResult expected;
  } cases[] = {
      {"returns", [] {}, HResult::kFalse},
      {"out of memory", [] { throw std::bad_alloc(); }, HResult::kOutOfMemory},
      {"an array too long", [] { throw std::bad_array_new_length(); }, HResult::kOutOfMemory},
      {"a standard exception", [] { throw std::runtime_error("broken"); },
       HResult::kRegistryFailed},
      {"anything else", [] { throw 42; }, HResult::kRegistryFailed},
  };
  for (const Case& c : cases) {
    const std::int32_t got = GuardedExport(HResult::kRegistryFailed, [&] {
      c.body();
      return HResult::kFalse;
    });
    EXPECT_EQ(static_cast<HResult>(got), c.expected) << c.label;
  }
}

// Every entry point of the real module, with every allocation on the
// calling thread failing: a result code comes back, never an exception.
TEST(ModuleExportsTest, EntryPointsAnswerOutOfMemoryInsteadOfThrowing) {
  vorel::testing::TempFolder folder;
  settings::Set(com::registry::kRegistryFileSetting, (folder.path() / "registry.ini").string());
  com::ModuleHandle module;
  ASSERT_EQ(com::ModuleHandle::Load(ModuleFile(), &module), HResult::kOk);
  struct Case {
    const char* label;
    HResult (*call)(const com::ModuleHandle&);
    HResult expected;
  } cases[] = {
      {"DllRegisterServer", [](const com::ModuleHandle& m) { return m.RegisterServer(); },
       HResult::kOutOfMemory},
      {"DllUnregisterServer", [](const com::ModuleHandle& m) { return m.UnregisterServer(); },
       HResult::kOutOfMemory},
      {"DllGetClassObject",
       [](const com::ModuleHandle& m) {
         void* out = nullptr;
         return m.GetClassObject(com::Guid{}, com::Guid{}, &out);
       },
       HResult::kClassNotAvailable},
      {"DllCanUnloadNow", [](const com::ModuleHandle& m) { return m.CanUnloadNow(); },
       HResult::kOk},
  };
  for (const Case& c : cases) {
    HResult got = HResult::kOk;
    bool threw = false;
    {
      vorel::testing::FailingAllocations failing;
      try {
        got = c.call(module);
      } catch (...) {
        threw = true;
      }
    }
    EXPECT_FALSE(threw) << c.label;
    EXPECT_EQ(got, c.expected) << c.label;
  }
  EXPECT_FALSE(fs::exists(com::registry::Location()));  // nothing was registered
  settings::Clear(com::registry::kRegistryFileSetting);
}

}  // namespace
}  // namespace vorel::component
