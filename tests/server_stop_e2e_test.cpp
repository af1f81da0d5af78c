// How `vorel serve` ends on SIGTERM: cleanly (exit status 0) however soon
// after it said it listens, with the log of saves folded into the board's
// file (or, on a full disk, saying it could not, and the next start folding
// it), and with what the board's module kept freed when the module is
// unloaded on the way out. The leak check is the
// sanitizer build's, whose servers end with a non-zero status when memory
// was left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

TEST(ServerStopE2eTest, SigtermRightAfterListeningStopsCleanly) {
  TempFolder folder;
  for (int i = 0; i < 20; ++i) {
    ServerProcess server(folder.path());
    ASSERT_EQ(server.Stop(), 0) << "start " << i << ": " << server.ErrorLog();
  }
}

TEST(ServerStopE2eTest, KeptBoardPagesAreFreedWithTheModule) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  for (int i = 0; i < 40; ++i) {
    const HttpReply saved = client.Post(
        "/sortsave.asp", "Name=poster&E-Mail=p%40x&topic=t" + std::to_string(i) + "&windows=this");
    ASSERT_EQ(saved.status, 302);
  }
  for (const char* page : {"/sort.asp", "/sort.asp?nextrecord=60"}) {
    ASSERT_EQ(client.Get(page).status, 200) << page;
  }
  EXPECT_EQ(server.Stop(), 0) << server.ErrorLog();
}

TEST(ServerStopE2eTest, AStopThatCannotFoldTheLogSaysSoAndTheNextStartFoldsIt) {
  namespace fs = std::filesystem;
  TempFolder folder;
  Command command = TestServeCommand(folder.path());
  command.file_size_limit = std::uint64_t{1} << 30;  // lowered before the stop
  const fs::path board = folder.path() / "data" / "book.db";
  const fs::path log = board.string() + "-wal";
  const std::string message(1500, 'x');
  std::uintmax_t folded_size = 0;
  {
    ServerProcess server(folder.path(), command);
    HttpClient client(server.port());
    for (int i = 0; i < 20; ++i) {
      const HttpReply saved = client.Post("/sortsave.asp", "Name=p&E-Mail=p%40x&topic=t" +
                                                               std::to_string(i) + "&message=" +
                                                               message + "&windows=this");
      ASSERT_EQ(saved.status, 302);
    }
    // A full disk, as the server sees it: the file may not grow.
    folded_size = fs::file_size(board);
    server.LimitFileSize(folded_size);
    EXPECT_EQ(server.Stop(), 1);
    const std::string said = server.ErrorLog();
    EXPECT_NE(said.find("\nvorel: the stop could not fold the log " + log.string() + " into " +
                        board.string() + " ("),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("): the saves since the last fold are in the log alone, so " +
                        log.string() + " must stay with " + board.string() +
                        " (move or copy the two together); the next start folds it once there "
                        "is room\n"),
              std::string::npos)
        << said;
    ASSERT_TRUE(fs::exists(log));
    EXPECT_GT(fs::file_size(log), 0u);
  }
  ServerProcess again(folder.path());
  EXPECT_GT(fs::file_size(board), folded_size + 20 * message.size()) << "the start folded the log";
  const std::string page = HttpClient(again.port()).Get("/sort.asp").body;
  for (const char* topic : {">t0<", ">t19<"}) {
    EXPECT_NE(page.find(topic), std::string::npos) << topic;
  }
  EXPECT_EQ(again.Stop(), 0) << again.ErrorLog();
  EXPECT_FALSE(fs::exists(log));
}

}  // namespace
}  // namespace vorel::testing
