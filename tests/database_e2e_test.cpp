// The board's database through a running `vorel serve`: a fresh board whose
// first save is refused, another tool's change to a running board, and what
// a clean stop leaves in the data folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "db/testing/other_process.h"
#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

// A new topic from the board's own window, as the entry form posts it.
std::string NewTopic(const std::string& name, const std::string& icq = "") {
  return Form({{"Name", name},
               {"E-Mail", name + "@example.com"},
               {"icq", icq},
               {"pro", "ASP"},
               {"quest", "SQL"},
               {"topic", "topic of " + name},
               {"message", "message of " + name},
               {"replyid", ""},
               {"windows", "this"}});
}

std::string CountLine(int entries) { return "共有" + std::to_string(entries) + "筆留言"; }

// The rows of `sort` in the database file `file`, read by the sqlite3
// library itself; -1 when the file holds no such table.
int RowsIn(const fs::path& file) {
  sqlite3* db = nullptr;
  int rows = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sort", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
      rows = sqlite3_column_int(count, 0);
    }
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return rows;
}

TEST(DatabaseE2eTest, ARefusedFirstSaveOnAFreshBoardLeavesTheBoardWorking) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());

  ASSERT_EQ(client.Post("/sortsave.asp", NewTopic("first", "abc")).status, 400);
  const HttpReply empty = client.Get("/sort.asp");
  EXPECT_EQ(empty.status, 200) << empty.body;
  EXPECT_NE(empty.body.find(CountLine(0)), std::string::npos);

  EXPECT_EQ(client.Post("/sortsave.asp", NewTopic("second")).status, 302);
  const HttpReply one = client.Get("/sort.asp");
  EXPECT_EQ(one.status, 200) << one.body;
  EXPECT_NE(one.body.find(CountLine(1)), std::string::npos);
  EXPECT_NE(one.body.find("topic of second"), std::string::npos);
  EXPECT_EQ(server.ErrorLog().find("no such table"), std::string::npos) << server.ErrorLog();
}

// An operator's tool overwrites an entry with INSERT OR REPLACE (its
// connection firing no delete trigger for the row it drops) while the
// server runs: the board still counts thirty entries on one page.
TEST(DatabaseE2eTest, AnotherToolsReplaceOfAnEntryLeavesTheBoardOnOnePage) {
  TempFolder folder;
  ServerProcess server(folder.path());
  HttpClient client(server.port());
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(client.Post("/sortsave.asp", NewTopic("poster" + std::to_string(i))).status, 302);
  }
  const std::string one_page =
      "<font face=Arial color=ffffff size=2>共有30筆留言,分成1頁,目前在第1頁。</font>";
  const std::string second_page_option =
      "<option style=\"BACKGROUND-COLOR: #ffffff\" value=sort.asp?nextrecord=60>第2頁</option>";
  ASSERT_NE(client.Get("/sort.asp").body.find(one_page), std::string::npos);

  ASSERT_TRUE(RunInOtherProcess(
      db::Dialect::kSqlite, (server.data_dir() / "book.db").string(),
      {"PRAGMA recursive_triggers = OFF",
       "INSERT OR REPLACE INTO sort (ID, NAME, MAIL, TOPIC, MESSAGE, ORDER1, ORDER2, ORDER3, LINE, "
       "EXPER, PRO) SELECT ID, NAME, MAIL, 'edited topic', MESSAGE, ORDER1, ORDER2, ORDER3, LINE, "
       "EXPER, PRO FROM sort WHERE ID = 5"}));
  const std::string page = client.Get("/sort.asp").body;
  EXPECT_NE(page.find("edited topic"), std::string::npos);
  EXPECT_NE(page.find(one_page), std::string::npos);
  EXPECT_EQ(page.find(second_page_option), std::string::npos);
}

// An operator who copies book.db alone after a clean stop has every entry.
TEST(DatabaseE2eTest, ACleanStopLeavesEveryEntryInTheDatabaseFileAlone) {
  TempFolder folder;
  ServerProcess server(folder.path());
  constexpr int kEntries = 20;
  {
    HttpClient client(server.port());
    for (int i = 0; i < kEntries; ++i) {
      ASSERT_EQ(client.Post("/sortsave.asp", NewTopic("poster" + std::to_string(i))).status, 302);
    }
    ASSERT_NE(client.Get("/sort.asp").body.find(CountLine(kEntries)), std::string::npos);
  }
  ASSERT_EQ(server.Stop(), 0) << server.ErrorLog();

  const fs::path data = server.data_dir();
  EXPECT_FALSE(fs::exists(data / "book.db-wal"));
  TempFolder backup;
  fs::copy_file(data / "book.db", backup.path() / "book.db");
  EXPECT_EQ(RowsIn(backup.path() / "book.db"), kEntries);
}

}  // namespace
}  // namespace vorel::testing
