// How `vorel serve` ends on SIGTERM: cleanly (exit status 0) however soon
// after it said it listens, and with what the board's module kept freed
// when the module is unloaded on the way out. The leak check is the
// sanitizer build's, whose servers end with a non-zero status when memory
// was left behind.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vorel::testing
