// How `vorel serve` ends on SIGTERM: cleanly (exit status 0) however soon
// after it said it listens.
#include <gtest/gtest.h>

#include "host/testing/temp_folder.h"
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

}  // namespace
}  // namespace vorel::testing
