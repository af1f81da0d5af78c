// `vorel serve` refuses to start, in one line naming what stands in its
// way and what to do, before it makes anything: an address that is none, a
// port another program listens on, a folder or board file it cannot write
// (it would otherwise answer every page with an error).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "base/testing/temp_folder.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// A socket listening on 127.0.0.1 at a free port, closed when it goes.
class TakenPort {
 public:
  TakenPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~TakenPort() { ::close(fd_); }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;

  unsigned short port() const { return port_; }

 private:
  int fd_;
  unsigned short port_ = 0;
};

// The usual test server's command, at `port`.
Command AtPort(Command command, const std::string& port) {
  for (std::size_t i = 0; i + 1 < command.args.size(); ++i) {
    if (command.args[i] == "--port") command.args[i + 1] = port;
  }
  return command;
}

bool Succeeds(const std::string& shell) {
  return RunToEnd(Command{"/bin/sh", {"-c", shell + " >/dev/null 2>&1"}, {}, {}}).exit_code == 0;
}

TEST(ServeRefusalsE2eTest, WhereItCannotListenIsRefusedBeforeAnythingIsMade) {
  TempFolder folder;
  const TakenPort taken;
  const std::string port = std::to_string(taken.port());
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string port;
    int exit_code;
    std::string said;
  } cases[] = {
      {"an address that is none",
       {"--address", "999.1.1.1"},
       "0",
       105,
       "vorel: --address: '999.1.1.1' is no address to listen on; give an IPv4 or IPv6 address, "
       "such as 127.0.0.1, 0.0.0.0 or :: (see --help)\n"},
      {"a port another program listens on",
       {},
       port,
       1,
       "vorel: cannot listen on 127.0.0.1 port " + port +
           ": another program listens there; stop it, or give another --port\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunToEnd(AtPort(TestServeCommand(folder.path(), c.args), c.port));
    EXPECT_FALSE(outcome.listened) << c.label;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.label;
    EXPECT_EQ(outcome.err, c.said) << c.label;
    EXPECT_FALSE(fs::exists(folder.path() / "data")) << c.label;
    EXPECT_FALSE(fs::exists(folder.path() / "registry.ini")) << c.label;
  }
}

// As root: a board left to root (as a restore run by root leaves it) served
// by another user, and a board file no one may write.
TEST(ServeRefusalsE2eTest, ABoardItCannotWriteIsRefusedNamingTheFileAndWhatToDo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own the board as another user";
  if (!Succeeds("command -v setpriv")) GTEST_SKIP() << "setpriv is not installed";
  TempFolder folder;
  fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
  const fs::path data = folder.path() / "data";
  const fs::path board = data / "book.db";
  // The board made by root, with its registry.
  ASSERT_TRUE(RunToEnd(TestServeCommand(folder.path())).listened);
  constexpr uid_t kOther = 65534;
  const std::string other = std::to_string(kOther);
  const auto as_other = [&](Command command) {
    command.args.insert(command.args.begin(),
                        {"--reuid=" + other, "--regid=" + other, "--clear-groups",
                         command.program.string()});
    command.program = "/usr/bin/setpriv";
    return command;
  };
  const std::string folder_of_roots = "vorel: cannot write in the folder " + data.string() +
                                     " (Permission denied); the user vorel runs as (uid " + other +
                                     ") needs write permission there, e.g. `chown " + other + " " +
                                     data.string() + "`\n";
  struct Case {
    const char* label;
    std::string prepare;  // a shell line run as root first (chattr: where the file system has it)
    bool as_other_user;
    std::string said;
    bool own_registry = false;  // the registry in the data folder, not yet made
  } cases[] = {
      {"a data folder of root's", "true", true, folder_of_roots},
      {"a data folder of root's, to hold the registry", "true", true, folder_of_roots, true},
      {"the board's file of root's, 0644, in the user's folder",
       "chown " + other + " " + data.string() + " " + (data / "book.lock").string(),
       true,
       "vorel: cannot write the board's file " + board.string() + " (Permission denied); the "
           "user vorel runs as (uid " + other + ") needs write permission there, e.g. `chown " +
           other + " " + board.string() + "`\n"},
      {"an immutable board file",
       "chattr +i " + board.string(),
       false,
       "vorel: cannot write the board's file " + board.string() + " (Operation not permitted); "
           "an attribute of it forbids writing (lsattr shows it), e.g. `chattr -i " +
           board.string() + "`\n"},
  };
  for (const Case& c : cases) {
    if (!Succeeds(c.prepare)) {
      EXPECT_TRUE(c.prepare.starts_with("chattr")) << c.label << ": cannot run " << c.prepare;
      continue;  // (no attributes on this file system)
    }
    const Command serve =
        c.own_registry
            ? Command{VorelExecutable(), {"serve", "--port", "0", "--data", data.string()}, {}, {}}
            : TestServeCommand(folder.path());
    const Outcome outcome = RunToEnd(c.as_other_user ? as_other(serve) : serve);
    Succeeds("chattr -i " + board.string());
    EXPECT_FALSE(outcome.listened) << c.label;
    EXPECT_EQ(outcome.exit_code, 1) << c.label;
    EXPECT_EQ(outcome.err, c.said) << c.label;
  }
}

// A database server that refuses the board the same way at each address
// libpq tries (as a wrong password is refused with SSL and then without) is
// said once, on one line. (Nothing listens on port 1.)
TEST(ServeRefusalsE2eTest, TheDatabaseServersRefusalIsSaidOnceOnOneLine) {
  TempFolder folder;
  const std::string board =
      "Provider=PostgreSQL; Data Source=host=127.0.0.1,127.0.0.1 port=1,1 dbname=vorel";
  const std::string refused =
      "The database could not be opened. postgresql: connection to server at \"127.0.0.1\", "
      "port 1 failed: Connection refused Is the server running on that host and accepting "
      "TCP/IP connections?";
  struct Case {
    const char* label;
    Command command;
    std::string said;
  } cases[] = {
      {"serve",
       TestServeCommand(folder.path(), {"--connect-string", board}),
       "vorel: cannot open the board's database: " + refused + "\n"},
      {"an operator's command",
       Command{VorelExecutable(), {"posts", "--connect-string", board}, {}, {}},
       "vorel posts: " +
           std::string(refused).replace(refused.find(" postgresql:"), 1, " (") + ")\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunToEnd(c.command);
    EXPECT_FALSE(outcome.listened) << c.label;
    EXPECT_EQ(outcome.exit_code, 1) << c.label;
    const std::size_t last = outcome.err.rfind('\n', outcome.err.size() - 2);
    EXPECT_EQ(outcome.err.substr(last == std::string::npos ? 0 : last + 1), c.said) << c.label;
  }
}

}  // namespace
}  // namespace vorel::testing
