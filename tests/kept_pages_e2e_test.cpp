// What a running `vorel serve` keeps of its pages, within the memory given
// by --cache-mb: seen from outside through the in-memory files it holds open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/connection.h"
#include "db/recordset.h"
#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// The in-memory files the process has open.
int OpenMemoryFiles(pid_t pid) {
  int count = 0;
  for (const fs::directory_entry& fd :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code ec;
    if (fs::read_symlink(fd.path(), ec).string().starts_with("/memfd:")) ++count;
  }
  return count;
}

// Thirty entries with long messages: one board page of some 800 KB, which
// a reply sends from an in-memory file copy of it.
void FillBoard(const fs::path& data_dir) {
  db::Connection connection;
  connection.Open("Provider=SQLite; Data Source=" + (data_dir / "book.db").string());
  const std::string message(24000, 'm');
  for (int i = 0; i < 30; ++i) {
    db::Recordset rs;
    rs.Open(
        "INSERT INTO sort (NAME, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, EXPER, PRO) "
        "VALUES ('poster', 'topic', ?, ?, 0, 0, 'ASP', 1, 'novice')",
        connection, db::CursorType::kStatic, db::LockType::kOptimistic, -1,
        {Value(message), Value(std::to_string(100000 + i) + "0000")});
  }
  connection.Close();
}

// The page and its file fit in 2 MiB, but not in 1 beside the page.
TEST(KeptPagesE2eTest, CacheMbIsTheMemoryForKeptPagesAndTheirFiles) {
  struct Case {
    const char* cache_mb;
    bool keeps_the_file;
  } cases[] = {{"0", false}, {"1", false}, {"2", true}};
  for (const Case& c : cases) {
    TempFolder folder;
    ServerProcess server(folder.path(), {"--cache-mb", c.cache_mb});
    HttpClient client(server.port());
    ASSERT_EQ(client.Get("/sort.asp").status, 200);  // the board's table is made
    FillBoard(server.data_dir());
    const HttpReply page = client.Get("/sort.asp");
    ASSERT_EQ(page.status, 200) << server.ErrorLog();
    ASSERT_GT(page.body.size(), std::size_t{600} << 10);
    ASSERT_LT(page.body.size(), std::size_t{1} << 20);
    // The next reply on this connection is read only once the page's reply
    // has gone and let go of a file it did not keep.
    ASSERT_EQ(client.Get("/sortinput.asp").status, 200);
    EXPECT_EQ(OpenMemoryFiles(server.pid()) > 0, c.keeps_the_file) << "--cache-mb " << c.cache_mb;
  }
}

}  // namespace
}  // namespace vorel::testing
