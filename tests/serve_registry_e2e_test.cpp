// The class registry of an installation: `vorel serve` keeps it in its data
// folder unless one is named, and refuses to serve another build's module
// by surprise, while a registry named by --registry or $VOREL_REGISTRY is
// served as it stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ServeRegistryTest : public ::testing::Test {
 protected:
  fs::path data() const { return folder_.path() / "data"; }
  fs::path registry() const { return data() / "registry.ini"; }
  fs::path own_module() const { return VorelExecutable().parent_path() / "libvorel_book.so"; }

  // `vorel ARGS...` with HOME and XDG_CONFIG_HOME inside the test's folder.
  Command Vorel(const std::vector<std::string>& args) const {
    Command command;
    command.args = args;
    command.env = {"HOME=" + (folder_.path() / "home").string(),
                   "XDG_CONFIG_HOME=" + (folder_.path() / "xdg").string()};
    return command;
  }

  TempFolder folder_;
};

TEST_F(ServeRegistryTest, TheDefaultRegistryIsTheDataFolders) {
  {
    ServerProcess server(folder_.path(),
                         Vorel({"serve", "--port", "0", "--data", data().string()}));
    EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp").status, 200);
  }
  EXPECT_NE(ReadFile(registry()).find(fs::canonical(own_module()).string()), std::string::npos)
      << ReadFile(registry());
  EXPECT_FALSE(fs::exists(folder_.path() / "home"));
  EXPECT_FALSE(fs::exists(folder_.path() / "xdg"));

  // A second installation beside it has a registry of its own.
  const fs::path other_data = folder_.path() / "other-data";
  ServerProcess other(folder_.path(),
                      Vorel({"serve", "--port", "0", "--data", other_data.string()}));
  EXPECT_TRUE(fs::exists(other_data / "registry.ini"));
}

TEST_F(ServeRegistryTest, AnotherModuleInTheRegistryIsServedOnlyWhenTheRegistryIsNamed) {
  // Another build's module, registered in this data folder's registry.
  const fs::path other_module = folder_.path() / "other-build" / "libvorel_book.so";
  fs::create_directories(other_module.parent_path());
  fs::copy_file(own_module(), other_module);
  const Outcome registered =
      RunToEnd(Vorel({"register", "--data", data().string(), "--module", other_module.string()}));
  ASSERT_EQ(registered.exit_code, 0) << registered.err;
  const std::string registered_text = ReadFile(registry());
  ASSERT_NE(registered_text.find(other_module.string()), std::string::npos);

  const std::vector<std::string> serve = {"serve", "--port", "0", "--data", data().string()};
  struct Case {
    const char* label;
    std::vector<std::string> before;  // options of vorel before `serve`
    std::vector<std::string> after;   // options of serve
    std::vector<std::string> env;
    bool serves;
    std::string said;  // a part of what it says on standard error
  } cases[] = {
      {"default registry", {}, {}, {}, false, "not this program's module"},
      {"--registry", {"--registry", registry().string()}, {}, {}, true, "is registered to"},
      {"--registry after serve",
       {},
       {"--registry", registry().string()},
       {},
       true,
       "is registered to"},
      {"$VOREL_REGISTRY",
       {},
       {},
       {"VOREL_REGISTRY=" + registry().string()},
       true,
       "is registered to"},
      {"--module names the registered one", {}, {"--module", other_module.string()}, {}, true, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.before;
    args.insert(args.end(), serve.begin(), serve.end());
    args.insert(args.end(), c.after.begin(), c.after.end());
    Command command = Vorel(args);
    command.env.insert(command.env.end(), c.env.begin(), c.env.end());
    const Outcome outcome = RunToEnd(command);
    EXPECT_EQ(outcome.listened, c.serves) << c.label << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.label << ": " << outcome.err;
    if (c.serves) {
      EXPECT_EQ(outcome.exit_code, 0) << c.label << ": stopped at once, yet gracefully";
    } else {
      EXPECT_EQ(outcome.exit_code, 1) << c.label;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      EXPECT_NE(outcome.err.find(other_module.string()), std::string::npos) << outcome.err;
    }
    EXPECT_EQ(ReadFile(registry()), registered_text) << c.label << ": the registry stays";
  }
}

}  // namespace
}  // namespace vorel::testing
