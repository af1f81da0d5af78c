// The board's database through a running `vorel serve`: a fresh board whose
// first save is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "host/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

std::string Form(const std::map<std::string, std::string>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += FormEncode(name) + "=" + FormEncode(value);
  }
  return body;
}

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

}  // namespace
}  // namespace vorel::testing
