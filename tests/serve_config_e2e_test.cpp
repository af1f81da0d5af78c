// `vorel serve`'s options from a config file and from the command line: the
// file's values are used, the command line wins over them, an unknown key
// or a bad value is refused in one line, and the server listens on every
// address given.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "base/setting_table.h"
#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// A port nobody listens on now (a moment ago the kernel's free choice).
unsigned short FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port stays 0 from the zeroed struct, which makes bind let the kernel pick a free one;
  // getsockname then reads the pick back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  // Goes in as the room in addr and comes back as the size written, so it must be set before the
  // call.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Finds out by trying: a socket can be had even where ::1 is not configured, so the bind decides.
// Port 0 means a port already in use can't spoil the answer.
bool CanListenOnIpv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Linux lists one entry per thread under /proc/PID/task, so counting entries counts threads, the
// main one included. The process must still be running: without the folder the iterator's
// constructor throws.
std::size_t ThreadCount(pid_t pid) {
  const fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task");
  return static_cast<std::size_t>(std::distance(tasks, fs::directory_iterator()));
}

class ServeConfigTest : public ::testing::Test {
 protected:
  // The file name is fixed, so a test that loops over cases works with one config at a time, and a
  // path returned earlier then names the newest text.
  fs::path WriteConfig(const std::string& text) const {
    folder_.Put("vorel.conf", text);
    return folder_.path() / "vorel.conf";
  }
  // `vorel --config FILE serve ARGS...` with the test's own registry.
  Command ServeWithConfig(const fs::path& config, const std::vector<std::string>& args) const {
    Command command;
    // --config stands before the subcommand; whatever follows "serve" is read as its options,
    // which is why the test's args are appended at the end.
    command.args = {"--config", config.string(), "serve", "--registry",
                    (folder_.path() / "registry.ini").string()};
    command.args.insert(command.args.end(), args.begin(), args.end());
    return command;
  }

  TempFolder folder_;
};

TEST_F(ServeConfigTest, FileSetsPortDataAndThreadsAndTheCommandLineWins) {
  const unsigned short port = FreePort();
  const fs::path config =
      WriteConfig("[serve]\nport = " + std::to_string(port) + "\ndata = \"" +
                  (folder_.path() / "from-file").string() + "\"\nthreads = 3\n");
  // Declared outside the block because the count has to outlive the first server, which is gone
  // before the second starts on the same config.
  std::size_t threads_from_file = 0;
  {
    ServerProcess server(folder_.path(), ServeWithConfig(config, {}));
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(fs::exists(folder_.path() / "from-file" / "book.db"));
    EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp").status, 200);
    // Counted after an answered request, as for the second server, so that both counts are taken
    // at the same stage.
    threads_from_file = ThreadCount(server.pid());
  }

  // The config still names the first port, 3 threads and from-file; every one of them is
  // overridden here. Port 0 asks for a port of the kernel's choice, and port() tells which it
  // became.
  ServerProcess server(folder_.path(),
                       ServeWithConfig(config, {"--port", "0", "--threads", "5", "--data",
                                                (folder_.path() / "from-cli").string()}));
  EXPECT_NE(server.port(), port);
  EXPECT_TRUE(fs::exists(folder_.path() / "from-cli" / "book.db"));
  EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp").status, 200);
  // Comparing the difference, 5 - 3 = 2, cancels out the threads that are not workers, so their
  // number need not be known here.
  EXPECT_EQ(ThreadCount(server.pid()), threads_from_file + 2) << "5 workers in place of 3";
}

TEST_F(ServeConfigTest, AnUnknownKeyIsRefusedInOneLine) {
  struct Case {
    const char* label;
    std::string text;
    // The part of the message after the config file's path.
    std::string said;
  } cases[] = {
      {"misspelt serve option", "[serve]\nport = 0\ncolour = 3\n",
       "unknown key \"colour\" in [serve]"},
      {"serve option outside [serve]", "port = 0\n",
       "unknown key \"port\" (serve's options go under [serve])"},
      {"unknown section", "[sevre]\nport = 0\n", "unknown section [sevre]"},
  };
  for (const Case& c : cases) {
    const fs::path config = WriteConfig(c.text);
    const Outcome outcome =
        RunToEnd(ServeWithConfig(config, {"--data", (folder_.path() / "data").string()}));
    EXPECT_FALSE(outcome.listened) << c.label;
    EXPECT_NE(outcome.exit_code, 0) << c.label;
    // The whole of standard error is compared, so a second line or a usage text would fail the
    // case.
    EXPECT_EQ(outcome.err, "vorel: " + config.string() + ": " + c.said + "\n") << c.label;
  }
}

// Each kind of value of the table of settings is checked, from the file as
// from the command line, before anything is made.
TEST_F(ServeConfigTest, ABadValueIsRefusedInOneLineBeforeAnythingIsMade) {
  // Never created, so it serves both as a folder and as a file that is not there.
  const std::string missing = (folder_.path() / "missing").string();
  struct Case {
    const char* label;
    std::string file;  // under [serve]
    std::vector<std::string> args;
    // In the cases below, 104 goes with text that can't be converted to the option's type, 105
    // with a value that a check turns down.
    int exit_code;
    // Names the option with its dashes even when the value came from the file, as with save-limit
    // = "06/60".
    std::string said;
  } cases[] = {
      {"a port out of range", "", {"--port", "70000"}, 105,
       "--port: Value 70000 not in range 0 to 65535"},
      {"a rate limit with a leading zero", "save-limit = \"06/60\"\n", {}, 105,
       "--save-limit: expected COUNT/SECONDS (such as 6/60) or 0, not \"06/60\""},
      {"a rate limit of no seconds", "", {"--save-limit", "6/0"}, 105,
       "--save-limit: expected COUNT/SECONDS (such as 6/60) or 0, not \"6/0\""},
      {"a proxy range too wide", "trusted-proxy = [\"10.0.0.0/33\"]\n", {}, 105,
       "--trusted-proxy: '10.0.0.0/33' is neither an address nor ADDRESS/BITS"},
      {"a site folder that is not there", "", {"--site", missing}, 105,
       "--site: Directory does not exist: " + missing},
      {"a module file that is not there", "module = \"" + missing + "\"\n", {}, 105,
       "--module: File does not exist: " + missing},
      {"a whole number that is not one", "threads = \"many\"\n", {}, 104,
       "Could not convert: --threads = many"},
  };
  for (const Case& c : cases) {
    const fs::path config = WriteConfig("[serve]\n" + c.file);
    std::vector<std::string> args = {"--data", (folder_.path() / "data").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunToEnd(ServeWithConfig(config, args));
    EXPECT_FALSE(outcome.listened) << c.label;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.label;
    EXPECT_EQ(outcome.err, "vorel: " + c.said + " (see --help)\n") << c.label;
  }
  // Every case passes this same data path, so one look after the loop covers them all.
  EXPECT_FALSE(fs::exists(folder_.path() / "data"));
}

// A whole number just outside its row's range is refused naming the range:
// the table's least and greatest, or the greatest an option holds where the
// table sets none.
TEST_F(ServeConfigTest, AWholeNumberOutOfRangeIsRefusedNamingTheRange) {
  // Held in 64 bits so that one past it, 2147483648, can be formed below without overflow.
  constexpr std::int64_t kOptionMax = std::numeric_limits<int>::max();
  int rows = 0;
  for (const settings::Setting* row : settings::kServeSettings) {
    if (row->parser != settings::Parser::kWholeNumber) continue;
    // A row with neither bound has no table range to step outside of.
    if (row->min == settings::kNoMin && row->max == settings::kNoMax) continue;
    ++rows;
    const std::int64_t max = row->max == settings::kNoMax ? kOptionMax : row->max;
    const std::string range =
        " not in range " + std::to_string(row->min) + " to " + std::to_string(max);
    std::vector<std::int64_t> outside = {max + 1};
    // A least value of 1 adds 0 to the list; a least value of 0 adds nothing, so no -1 is tried.
    if (row->min > 0) outside.push_back(row->min - 1);
    for (const std::int64_t value : outside) {
      const std::string key(row->key), text = std::to_string(value);
      const Outcome outcome = RunToEnd(ServeWithConfig(
          WriteConfig(""), {"--data", (folder_.path() / "data").string(), "--" + key, text}));
      EXPECT_EQ(outcome.exit_code, 105) << key << " " << text;
      EXPECT_EQ(outcome.err,
                "vorel: --" + key + ": Value " + text + range + " (see --help)\n")
          << key << " " << text;
    }
  }
  // Without this floor the test would pass without checking anything if the loop skipped every
  // row.
  EXPECT_GE(rows, 7) << "the whole-number rows with a range";
  EXPECT_FALSE(fs::exists(folder_.path() / "data"));
}

TEST_F(ServeConfigTest, ListensOnEveryAddressGiven) {
  // Skipping ends the test here, so a machine without ::1 doesn't report a failure.
  if (!CanListenOnIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback (::1) on this machine";
  struct Case {
    const char* label;
    std::string config;
    std::vector<std::string> args;
  } cases[] = {
      {"command line", "", {"--address", "127.0.0.1", "--address", "::1"}},
      {"config file", "[serve]\naddress = [\"127.0.0.1\", \"::1\"]\n", {}},
  };
  for (const Case& c : cases) {
    // Both clients below use the one port the server reports, so the two addresses must share
    // whatever port 0 became.
    std::vector<std::string> args = {"--port", "0", "--data", (folder_.path() / "data").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Lives for one pass of the loop, so the next case starts its server on the same data folder
    // after this one is gone.
    ServerProcess server(folder_.path(), ServeWithConfig(WriteConfig(c.config), args));
    const HttpReply v4 = HttpClient(server.port(), "127.0.0.1").Get("/sort.asp");
    const HttpReply v6 = HttpClient(server.port(), "::1").Get("/sort.asp");
    EXPECT_EQ(v4.status, 200) << c.label;
    EXPECT_EQ(v6.status, 200) << c.label;
    EXPECT_EQ(v4.body, v6.body) << c.label;
  }
}

}  // namespace
}  // namespace vorel::testing
