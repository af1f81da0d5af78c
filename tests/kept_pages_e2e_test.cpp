// What a running `vorel serve` keeps of its pages, within the memory given
// by --cache-mb: seen from outside through the in-memory files it holds open;
// and the gzip form a page joined of kept pieces is sent in, read by curl
// and Python's gzip module as the plain page after every save.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <iostream>
#include <string>

#include "db/connection.h"
#include "db/recordset.h"
#include "base/testing/command_output.h"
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
    ASSERT_EQ(client.Get("/sort.asp").status, 200);  // a page's pieces are filed when sent again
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

std::size_t WholeCompressedSize(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return 0;
  }
  return size + 12;  // a gzip header and trailer in place of zlib's
}

// After each save (a new thread, a reply) and another tool's change of a
// poster's count, the gzip form of the first and the last page is one gzip
// stream: curl --compressed and Python's gzip module each read it as the
// plain page, and it is within a tenth of the page compressed whole.
TEST(KeptPagesE2eTest, AGzipPageOfKeptPiecesReadsAsThePlainPageAfterEverySave) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  ASSERT_EQ(client.Get("/sort.asp").status, 200);  // the board's table is made
  {
    db::Connection connection;
    connection.Open("Provider=SQLite; Data Source=" + (server.data_dir() / "book.db").string());
    // Messages of 20 to 80 words, as visitors write them.
    const char* const words[] = {"資料庫", "ASP", "Recordset", "請問", "謝謝",
                                 "SELECT", "表單", "cookie",    "網頁", "錯誤"};
    std::uint32_t seed = 7;
    const auto message = [&] {
      std::string text;
      seed = seed * 1103515245 + 12345;
      for (std::uint32_t n = 20 + (seed >> 8) % 60; n > 0; --n) {
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 8) % 10];
        text += n % 12 == 0 ? "<br>" : " ";
      }
      return text;
    };
    connection.BeginTrans();
    for (int i = 0; i < 200; ++i) {
      db::Recordset rs;
      rs.Open(
          "INSERT INTO sort (NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, ADDDATE, LINE, "
          "EXPER, PRO) VALUES (?, 'p@x', ?, ?, ?, ?, 0, '2004-01-02 03:04:05', 'ASP', ?, 'SQL')",
          connection, db::CursorType::kStatic, db::LockType::kOptimistic, -1,
          {Value("poster" + std::to_string(i % 9)), Value("主題 " + std::to_string(i)),
           Value(message()),
           Value(std::to_string(900000 - i / 3) + (i % 3 == 0 ? "" : "-" + std::to_string(i % 3))),
           Value(static_cast<std::int64_t>(i % 3 == 0 ? 0 : 1)),
           Value(static_cast<std::int64_t>(i % 23))});
    }
    connection.CommitTrans();
    connection.Close();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  const std::map<std::string, std::string> changes[] = {
      {{"Name", "poster1"}, {"replyid", ""}},
      {{"Name", "poster2"}, {"replyid", "5"}},
      {{"Name", "poster1"}, {"replyid", "150"}},
      {},  // another tool's count
  };
  for (const auto& change : changes) {
    if (change.empty()) {
      db::Connection connection;
      connection.Open("Provider=SQLite; Data Source=" + (server.data_dir() / "book.db").string());
      db::Recordset rs;
      rs.Open("UPDATE sort SET EXPER = EXPER + 9 WHERE NAME = 'poster3'", connection,
              db::CursorType::kStatic, db::LockType::kOptimistic, -1, {});
      connection.Close();
    } else {
      std::map<std::string, std::string> form{{"E-Mail", "p@x"}, {"icq", ""},     {"pro", "ASP"},
                                              {"quest", "SQL"},   {"topic", "新"}, {"message", "第一行"},
                                              {"windows", ""}};
      form.insert(change.begin(), change.end());
      ASSERT_LT(client.Post("/sortsave.asp", Form(form)).status, 400) << server.ErrorLog();
    }
    for (const std::string target : {"/sort.asp", "/sort.asp?nextrecord=210"}) {
      const HttpReply plain = client.Get(target);
      ASSERT_EQ(plain.status, 200) << target;
      const std::string file = (folder.path() / "page.gz").string();
      ASSERT_EQ(std::system(("curl -s -H 'Accept-Encoding: gzip' -o " + file + " '" + url +
                             target + "'")
                                .c_str()),
                0);
      EXPECT_EQ(CommandOutput("curl -s --compressed '" + url + target + "'"), plain.body) << target;
      EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"import gzip,sys; "
                       "sys.stdout.buffer.write(gzip.open(sys.argv[1]).read())\" " +
                       file),
                plain.body)
          << target;
      const std::size_t joined = fs::file_size(file);
      const std::size_t whole = WholeCompressedSize(plain.body);
      std::cout << target << ": " << plain.body.size() << " bytes, gzip of pieces " << joined
                << ", whole " << whole << "\n";
      EXPECT_LE(joined * 10, whole * 11) << target;
    }
  }
}

}  // namespace
}  // namespace vorel::testing
