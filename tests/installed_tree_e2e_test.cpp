// The board as `cmake --install` lays it out under a fresh prefix: the
// installed vorel serves with its own module, site and platform library
// (found from its prefix, none from the build tree), the options that name
// them still win, and the unit, config file and man page that come with it
// are sound and name every row of the table of settings, every option and
// command; the documents and the logrotate file are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "base/setting_table.h"
#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string rather than an error, so the checks below that
// look for text in it fail by themselves. Binary mode keeps the bytes as they are, which the
// comparison of title.png needs.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The long options a --help text lists, but --help itself.
std::set<std::string> OptionsIn(const std::string& help) {
  std::set<std::string> names;
  // A name starts with a lower-case letter and runs over letters and dashes, so "--cache-mb N"
  // gives "cache-mb". The iterator below keeps a pointer to this regex, which is why it is a named
  // variable that outlives the loop.
  const std::regex option("--([a-z][a-z-]*)");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    if ((*it)[1] != "help") names.insert((*it)[1]);
  }
  return names;
}

// The keys of the table of settings: serve's options and [serve]'s keys.
std::set<std::string> TableKeys() {
  std::set<std::string> keys;
  for (const settings::Setting* row : settings::kServeSettings) keys.emplace(row->key);
  return keys;
}

// The default as vorel.conf writes it, or nullopt where the file shows
// another value on purpose.
std::optional<std::string> ShownDefault(const settings::Setting& row) {
  // (data: the unit's state directory; connect-string: "", the component's
  // own; metrics-address: the package's on loopback.)
  for (std::string_view other : {"data", "connect-string", "metrics-address"}) {
    if (other == row.key) return std::nullopt;
  }
  if (row.found != nullptr) return std::nullopt;  // this installation's own path
  switch (row.parser) {
    case settings::Parser::kWholeNumber:
      return std::to_string(row.number);
    case settings::Parser::kTexts:
    case settings::Parser::kAddresses:
    case settings::Parser::kAddressRanges:
      if (!row.text.empty()) return "[\"" + std::string(row.text) + "\"]";
      break;
    case settings::Parser::kFlag:
      return std::string(row.text);
    default:
      break;
  }
  return "\"" + std::string(row.text) + "\"";
}

// The shell's `command -v` exits with 0 just when it finds the name. The name is pasted into the
// command line unquoted, so pass a plain program name.
bool HaveProgram(const std::string& name) {
  return RunToEnd(Command{"/bin/sh", {"-c", "command -v " + name}, {}, {}}).exit_code == 0;
}

class InstalledTreeTest : public ::testing::Test {
 protected:
  // The installation is made once and shared by the whole suite. What a single test writes goes
  // into its own folder_ instead.
  static void SetUpTestSuite() {
    prefix_folder_ = new TempFolder();
    // `cmake --install` takes the build tree, which is found here as the folder that holds the
    // built vorel.
    const Outcome install = RunToEnd(Command{
        VOREL_CMAKE_COMMAND,
        {"--install", VorelExecutable().parent_path().string(), "--prefix", prefix().string()},
        {},
        {}});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  }
  static void TearDownTestSuite() {
    delete prefix_folder_;
    prefix_folder_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, since it goes through prefix_folder_.
  // The "prefix" subfolder doesn't exist until the install step makes it.
  static fs::path prefix() { return prefix_folder_->path() / "prefix"; }
  static fs::path vorel() { return prefix() / "bin" / "vorel"; }
  static fs::path unit() { return prefix() / "lib" / "systemd" / "system" / "vorel.service"; }

  Command Installed(const std::vector<std::string>& args) const {
    return Command{vorel(), args, {}, {}};
  }
  fs::path data() const { return folder_.path() / "data"; }

  static TempFolder* prefix_folder_;
  TempFolder folder_;
};

TempFolder* InstalledTreeTest::prefix_folder_ = nullptr;

TEST_F(InstalledTreeTest, ServesWithTheModuleSiteAndLibraryOfItsPrefix) {
  // Port 0 has the system pick a free port; server.port() is the one to connect to.
  ServerProcess server(folder_.path(),
                       Installed({"serve", "--port", "0", "--data", data().string()}));
  HttpClient client(server.port());
  EXPECT_EQ(client.Get("/sort.asp").status, 200);
  const HttpReply image = client.Get("/title.png");
  EXPECT_EQ(image.status, 200);
  EXPECT_EQ(image.body, ReadFile(prefix() / "share" / "vorel" / "site" / "title.png"));

  // Every vorel file the process maps comes from the prefix.
  std::set<std::string> mapped;
  // Read while the server is still running, as the maps go with the process. A line of it ends in
  // the mapped file's path, so the text from the first slash on is the path; anonymous mappings
  // have none and are skipped.
  std::istringstream maps(ReadFile("/proc/" + std::to_string(server.pid()) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const fs::path file = line.substr(slash);
    if (file.filename() == "vorel" || file.filename().string().starts_with("libvorel")) {
      // One library is mapped in several pieces and so appears on several lines; the set keeps it
      // once.
      mapped.insert(file.string());
    }
  }
  const std::string lib = (prefix() / "lib" / "vorel").string();
  // The sets must be equal, so a library mapped from the build tree fails the test just as a
  // missing one does.
  EXPECT_EQ(mapped, (std::set<std::string>{vorel().string(), lib + "/libvorel_book.so",
                                           lib + "/libvorel_platform.so"}));
  EXPECT_NE(ReadFile(data() / "registry.ini").find(lib + "/libvorel_book.so"), std::string::npos);
}

TEST_F(InstalledTreeTest, SiteAndModuleOptionsWin) {
  // The text differs from the installed title.png, so the reply tells which site folder was
  // served.
  folder_.Put("site/title.png", "another site's title");
  // This module has the same file name as the installed one, so only its full path in registry.ini
  // can tell which was registered.
  const fs::path build_module = VorelExecutable().parent_path() / "libvorel_book.so";
  ServerProcess server(folder_.path(), Installed({"serve", "--port", "0", "--data", data().string(),
                                                  "--site", (folder_.path() / "site").string(),
                                                  "--module", build_module.string()}));
  HttpClient client(server.port());
  EXPECT_EQ(client.Get("/title.png").body, "another site's title");
  EXPECT_EQ(client.Get("/sort.asp").status, 200);
  // The registry is expected to hold the path with symbolic links resolved, hence canonical(),
  // which throws if the file doesn't exist.
  EXPECT_NE(ReadFile(data() / "registry.ini").find(fs::canonical(build_module).string()),
            std::string::npos);
}

TEST_F(InstalledTreeTest, TheUnitRunsThisInstallationAndVerifies) {
  const std::string text = ReadFile(unit());
  // The newline after "serve" is part of the match, so an extra argument in the unit would fail
  // it. This check comes before the skip and so runs without systemd too.
  EXPECT_NE(text.find("ExecStart=" + vorel().string() + " --config " +
                      (prefix() / "etc" / "vorel" / "vorel.conf").string() + " serve\n"),
            std::string::npos)
      << text;
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  // The unit's Documentation= is looked up with man(1), here in the prefix.
  const std::string man = HaveProgram("man") ? "" : " --man=no";
  const Outcome verify =
      RunToEnd(Command{"/bin/sh",
                       {"-c", "systemd-analyze verify" + man + " " + unit().string()},
                       {"MANPATH=" + (prefix() / "share" / "man").string()},
                       {}});
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;
  // The exit code alone isn't enough: a warning on the error stream fails the test as well.
  EXPECT_EQ(verify.err, "");
}

TEST_F(InstalledTreeTest, TheUnitsExposureIsOkOrBetter) {
  if (!HaveProgram("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
  const Outcome security = RunToEnd(Command{
      "/bin/sh", {"-c", "systemd-analyze security --offline=yes " + unit().string()}, {}, {}});
  // Only a complaint about the option itself skips the test. Another failure goes on to the
  // assertion below, which prints both streams.
  if (security.exit_code != 0 && security.err.find("offline") != std::string::npos) {
    GTEST_SKIP() << "this systemd-analyze has no --offline: " << security.err;
  }
  std::smatch level;
  const std::regex overall("Overall exposure level for vorel.service: ([0-9.]+)");
  ASSERT_TRUE(std::regex_search(security.out, level, overall)) << security.out << security.err;
  // The scale runs from 0 to 10 and lower is better: 2.0 passes, 2.1 fails.
  EXPECT_LE(std::stod(level[1]), 2.0) << security.out;
}

TEST_F(InstalledTreeTest, TheConfigFileShowsEveryOptionWithAWorkingDefault) {
  const std::string conf = ReadFile(prefix() / "etc" / "vorel" / "vorel.conf");
  std::set<std::string> options = OptionsIn(RunToEnd(Installed({"serve", "--help"})).out);
  for (const char* own : {"config", "registry"}) {
    EXPECT_EQ(options.erase(own), 1u) << "the footer names vorel's own --" << own;
  }
  EXPECT_EQ(options, TableKeys()) << "serve's options are the rows of the table of settings";
  for (const settings::Setting* row : settings::kServeSettings) {
    const std::string key(row->key);
    const auto shown = ShownDefault(*row);
    EXPECT_NE(conf.find("\n# " + key + " = " + shown.value_or("")), std::string::npos)
        << "vorel.conf shows no '# " << key << " = " << shown.value_or("DEFAULT") << "' line";
  }
  EXPECT_NE(conf.find("\n# registry = "), std::string::npos) << "vorel.conf shows no registry";

  // Every setting uncommented is the default: the server starts with them
  // (but where it listens and keeps its files, which the command line sets).
  const std::string uncommented = std::regex_replace(conf, std::regex("\n# ([a-z-]+ = )"), "\n$1");
  folder_.Put("vorel.conf", uncommented);
  const Outcome outcome =
      RunToEnd(Installed({"--config", (folder_.path() / "vorel.conf").string(), "--registry",
                          (folder_.path() / "registry.ini").string(), "serve", "--port", "0",
                          "--metrics-address", "127.0.0.1:0", "--data", data().string()}));
  EXPECT_TRUE(outcome.listened) << uncommented << outcome.err;
  EXPECT_EQ(outcome.exit_code, 0);
}

// Without --config an installed vorel reads the config file installed with
// it (here under the prefix; /etc/vorel/vorel.conf for the prefix /usr),
// and every command takes the board of its [serve].
TEST_F(InstalledTreeTest, CommandsReadTheInstalledConfigFileByDefault) {
  const fs::path installed = prefix() / "etc" / "vorel" / "vorel.conf";
  const std::string shipped = ReadFile(installed);
  struct PutBack {
    const fs::path& file;
    const std::string& text;
    ~PutBack() { std::ofstream(file, std::ios::binary) << text; }
  } put_back{installed, shipped};
  folder_.Put("entries.jsonl",
              R"({"ID":1,"NAME":"a","MAIL":"a@x","TOPIC":"t","MESSAGE":"m","ORDER1":"999999",)"
              R"("ORDER2":0,"ORDER3":0,"ADDDATE":"2004-01-02 03:04:05","LINE":"ASP","EXPER":1,)"
              R"("PRO":"SQL","ICQ":null})"
              "\n");
  ASSERT_EQ(RunToEnd(Installed({"import", (folder_.path() / "entries.jsonl").string(), "--data",
                                data().string()}))
                .exit_code,
            0);
  std::ofstream(installed, std::ios::binary)
      << shipped << "\n[serve]\ndata = \"" << data().string() << "\"\n";
  const Outcome check = RunToEnd(Installed({"check"}));
  EXPECT_EQ(check.exit_code, 0) << check.err;
  EXPECT_NE(check.out.find("ok: 1 entries\n"), std::string::npos) << check.out << check.err;
}

// The package (the prefix /usr) names the unit's state directory in its
// config file, so an operator's command on the machine finds the service's
// board without --data; another prefix's file leaves it a comment.
TEST_F(InstalledTreeTest, ThePackagesConfigFileNamesTheServicesBoard) {
  const fs::path root = folder_.path() / "root";
  const Outcome install = RunToEnd(Command{
      VOREL_CMAKE_COMMAND,
      {"--install", VorelExecutable().parent_path().string(), "--prefix", "/usr"},
      {"DESTDIR=" + root.string()},
      {}});
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  const std::string packaged = ReadFile(root / "etc" / "vorel" / "vorel.conf");
  EXPECT_NE(packaged.find("\ndata = \"/var/lib/vorel\"\n"), std::string::npos) << packaged;
  EXPECT_NE(ReadFile(root / "usr" / "lib" / "systemd" / "system" / "vorel.service")
                .find("StateDirectory=vorel\n"),
            std::string::npos);
  EXPECT_NE(ReadFile(prefix() / "etc" / "vorel" / "vorel.conf").find("\n# data = \"/var/lib/vorel\"\n"),
            std::string::npos);
}

TEST_F(InstalledTreeTest, TheManPageNamesEveryOption) {
  std::string man = ReadFile(prefix() / "share" / "man" / "man1" / "vorel.1");
  man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
  std::set<std::string> options = TableKeys();
  options.merge(OptionsIn(RunToEnd(Installed({"register", "--help"})).out));
  options.merge(OptionsIn(RunToEnd(Installed({"--help"})).out));
  for (const std::string& option : options) {
    EXPECT_NE(man.find("--" + option), std::string::npos) << "vorel.1 does not name --" << option;
  }
}

// The subcommands a --help text lists under "Subcommands:", one a line.
std::vector<std::string> SubcommandsIn(const std::string& help) {
  std::vector<std::string> names;
  const std::size_t list = help.find("\nSubcommands:\n");
  if (list == std::string::npos) return names;
  std::istringstream lines(help.substr(list + 14));
  const std::regex entry("^  ([a-z]+) ");
  std::smatch name;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, name, entry)) names.push_back(name[1]);
  }
  return names;
}

// Each command (and each of ban's) has a section of its own, and the
// section names every option the command's --help lists.
TEST_F(InstalledTreeTest, TheManPageHasASectionForEveryCommandWithItsOptions) {
  std::string man = ReadFile(prefix() / "share" / "man" / "man1" / "vorel.1");
  man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
  std::vector<std::vector<std::string>> commands;
  for (const std::string& name : SubcommandsIn(RunToEnd(Installed({"--help"})).out)) {
    const std::vector<std::string> inner =
        SubcommandsIn(RunToEnd(Installed({name, "--help"})).out);
    if (inner.empty()) commands.push_back({name});
    for (const std::string& sub : inner) commands.push_back({name, sub});
  }
  ASSERT_GE(commands.size(), 14u) << "commands read from --help";
  for (const std::vector<std::string>& command : commands) {
    std::string title = "vorel";
    for (const std::string& word : command) title += " " + word;
    if (command[0] == "serve") continue;  // the page's synopsis and OPTIONS
    if (command[0] == "register" || command[0] == "unregister") {
      title = "vorel register | unregister";
    }
    const std::size_t at = man.find(".SS \"" + title);
    ASSERT_NE(at, std::string::npos) << "vorel.1 has no section \"" << title << "\"";
    const std::size_t end = man.find("\n.S", at + 1);
    const std::string section = man.substr(at, end - at);
    std::vector<std::string> args = command;
    args.push_back("--help");
    std::set<std::string> options = OptionsIn(RunToEnd(Installed(args)).out);
    // Every command's, and vorel's own, named once above the sections.
    for (const char* shared : {"data", "connect-string", "config", "registry"}) {
      options.erase(shared);
    }
    for (const std::string& option : options) {
      EXPECT_NE(section.find("--" + option), std::string::npos)
          << "the section \"" << title << "\" does not name --" << option;
    }
  }
}

// The documents, the Debian copyright file and the compressed changelog
// are installed; the unit has a logs directory and logrotate rotates it.
TEST_F(InstalledTreeTest, TheDocumentsAndTheLogRotationComeWithIt) {
  const fs::path doc = prefix() / "share" / "doc" / "vorel";
  EXPECT_EQ(ReadFile(doc / "README.md").rfind("# vorel", 0), 0u);
  EXPECT_EQ(ReadFile(doc / "copyright")
                .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n",
                       0),
            0u);
  const Outcome changelog =
      RunToEnd(Command{"/bin/sh", {"-c", "gzip -dc " + (doc / "changelog.gz").string()}, {}, {}});
  EXPECT_EQ(changelog.exit_code, 0) << changelog.err;
  EXPECT_EQ(changelog.out.rfind("vorel 1.0\n", 0), 0u) << changelog.out;

  EXPECT_NE(ReadFile(unit()).find("\nLogsDirectory=vorel\n"), std::string::npos);
  const std::string rotate = ReadFile(prefix() / "etc" / "logrotate.d" / "vorel");
  EXPECT_NE(rotate.find("/var/log/vorel/*.log {"), std::string::npos) << rotate;
  EXPECT_NE(rotate.find("systemctl kill --kill-whom=main -s HUP vorel.service"),
            std::string::npos)
      << rotate;
}

}  // namespace
}  // namespace vorel::testing
