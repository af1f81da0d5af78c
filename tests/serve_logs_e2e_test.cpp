// `vorel serve`'s logs as an operator meets them: an access file that
// logrotate moves and SIGHUP reopens, and reports that carry their priority
// when standard error is systemd's journal stream.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/testing/temp_folder.h"
#include "tests/http_client.h"
#include "tests/server_process.h"

namespace vorel::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until `file` holds `text`: a line is written once its answer has
// gone, which may be after the client read it. The bound only keeps a
// server that never writes it from hanging the test.
bool WaitForText(const fs::path& file, const std::string& text) {
  for (int waits = 0; waits < 2000; ++waits) {
    if (ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The same for the server's standard error.
bool WaitForReport(const ServerProcess& server, const std::string& text) {
  for (int waits = 0; waits < 2000; ++waits) {
    if (server.ErrorLog().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ServeLogsE2eTest, SighupReopensTheAccessLogThatLogrotateMoved) {
  TempFolder folder;
  const fs::path access = folder.path() / "access.log";
  ServerProcess server(folder.path(), {"--access-log", access.string()});
  HttpClient(server.port()).Get("/sort.asp?nextrecord=30", {"User-Agent: before/1.0"});
  ASSERT_TRUE(WaitForText(access, "before/1.0"));
  fs::rename(access, folder.path() / "access.log.1");
  ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
  ASSERT_TRUE(WaitForReport(server, "[notice] reopened the access log " + access.string()))
      << server.ErrorLog();
  HttpClient(server.port()).Get("/sort.asp", {"User-Agent: after/1.0"});
  ASSERT_EQ(server.Stop(), 0) << "SIGHUP does not end the server";

  const std::string old_file = ReadFile(folder.path() / "access.log.1");
  const std::string new_file = ReadFile(access);
  EXPECT_NE(old_file.find(" \"GET /sort.asp?nextrecord=30 HTTP/1.1\" 200 "), std::string::npos)
      << old_file;
  EXPECT_EQ(old_file.find("after/1.0"), std::string::npos) << old_file;
  EXPECT_EQ(new_file.rfind("127.0.0.1 - - [", 0), 0u) << new_file;
  EXPECT_NE(new_file.find(" \"GET /sort.asp HTTP/1.1\" 200 "), std::string::npos) << new_file;
  EXPECT_EQ(new_file.find("before/1.0"), std::string::npos) << new_file;
  EXPECT_NE(new_file.find(" \"-\" \"after/1.0\" "), std::string::npos) << new_file;
  EXPECT_EQ(server.ErrorLog().find("GET /sort.asp"), std::string::npos)
      << "access lines go to their file only";
}

// journald takes a line's leading "<N>" as its priority (and strips it).
TEST(ServeLogsE2eTest, OnTheJournalStreamEveryLineCarriesItsPriority) {
  TempFolder folder;
  const fs::path logs = folder.path() / "logs";
  fs::create_directories(logs);
  // The server's standard error is this file (ServerProcess writes it anew,
  // keeping the inode): it stands for the journal's stream.
  folder.Put("server.err", "");
  struct stat err {};
  ASSERT_EQ(::stat((folder.path() / "server.err").c_str(), &err), 0);
  ::unsetenv("JOURNAL_STREAM");
  Command command = TestServeCommand(folder.path(), {"--access-log", (logs / "a.log").string()});
  command.env = {"JOURNAL_STREAM=" + std::to_string(err.st_dev) + ":" + std::to_string(err.st_ino)};
  ServerProcess server(folder.path(), command);

  EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp?nextrecord=%zz").status, 400);
  // The access log's folder is gone: the reopen fails, an error.
  fs::rename(logs, folder.path() / "logs-moved");
  ASSERT_EQ(::kill(server.pid(), SIGHUP), 0);
  ASSERT_TRUE(WaitForReport(server, "cannot reopen the access log")) << server.ErrorLog();
  ASSERT_EQ(server.Stop(), 0);

  const std::string log = server.ErrorLog();
  std::istringstream lines(log);
  std::string line;
  std::string notice, error;
  while (std::getline(lines, line)) {
    // vorel's own start-up lines ("vorel: registered ...") are the journal's
    // default, info; the server's lines all say theirs.
    if (line.rfind("vorel: ", 0) != 0) {
      EXPECT_EQ(line.front(), '<') << "every line of the server has its priority: " << line;
    }
    if (line.find("malformed query string") != std::string::npos) notice = line;
    if (line.find("cannot reopen") != std::string::npos) error = line;
  }
  EXPECT_EQ(notice.rfind("<5>", 0), 0u) << log;
  EXPECT_NE(notice.find(" [notice] GET /sort.asp?nextrecord=%zz: malformed query string"),
            std::string::npos)
      << log;
  EXPECT_EQ(error.rfind("<3>", 0), 0u) << log;
  EXPECT_NE(error.find(" [error] cannot reopen the access log "), std::string::npos) << log;
  // Access lines in a file of their own carry none.
  const std::string access = ReadFile(folder.path() / "logs-moved" / "a.log");
  EXPECT_EQ(access.rfind("127.0.0.1 - - [", 0), 0u) << access;
}

// As JSON, a line of the journal's stream still opens with its priority.
TEST(ServeLogsE2eTest, OnTheJournalStreamAJsonLineOpensWithItsPriority) {
  TempFolder folder;
  folder.Put("server.err", "");
  struct stat err {};
  ASSERT_EQ(::stat((folder.path() / "server.err").c_str(), &err), 0);
  ::unsetenv("JOURNAL_STREAM");
  Command command = TestServeCommand(folder.path(), {"--access-log-format", "json"});
  command.env = {"JOURNAL_STREAM=" + std::to_string(err.st_dev) + ":" + std::to_string(err.st_ino)};
  ServerProcess server(folder.path(), command);
  EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp?nextrecord=%zz").status, 400);
  ASSERT_EQ(server.Stop(), 0);
  const std::string log = server.ErrorLog();
  EXPECT_NE(log.find("\n<6>{\"time\":\""), std::string::npos) << log;
  EXPECT_NE(log.find("\n<5>{\"time\":\""), std::string::npos) << log;
  EXPECT_NE(log.find(R"("severity":"notice","message":"GET /sort.asp?nextrecord=%zz: malformed)"),
            std::string::npos)
      << log;
}

// A request's raw bytes reach neither log as they are: a terminal control
// (CSI, NEL), a line separator or bytes of no UTF-8 character in its path
// stand as \xHH in the report as in the access line; Chinese stays readable
// in the report.
TEST(ServeLogsE2eTest, AReportShowsARequestsControlsAndBrokenBytesEscaped) {
  TempFolder folder;
  const fs::path access_log = folder.path() / "access.log";
  ServerProcess server(folder.path(), {"--access-log", access_log.string()});
  const std::string target =
      "/sort.asp?nextrecord=%zz\xC2\x9B" "2J\xC2\x85" "x\xE2\x80\xA8" "y\xFF\xE7\x95\x99";
  EXPECT_EQ(HttpClient(server.port()).Get(target).status, 400);
  ASSERT_TRUE(WaitForText(access_log, "%zz")) << ReadFile(access_log);
  ASSERT_EQ(server.Stop(), 0);
  const std::string report = server.ErrorLog();
  EXPECT_NE(report.find(" [notice] GET /sort.asp?nextrecord=%zz\\xC2\\x9B2J\\xC2\\x85x"
                        "\\xE2\\x80\\xA8y\\xFF留: malformed query string\n"),
            std::string::npos)
      << report;
  EXPECT_NE(ReadFile(access_log)
                .find("\"GET /sort.asp?nextrecord=%zz\\xC2\\x9B2J\\xC2\\x85x\\xE2\\x80\\xA8y"
                      "\\xFF\\xE7\\x95\\x99 HTTP/1.1\" 400 "),
            std::string::npos)
      << ReadFile(access_log);
  for (const std::string raw : {"\xC2\x9B", "\xC2\x85", "\xE2\x80\xA8", "\xFF"}) {
    EXPECT_EQ(report.find(raw), std::string::npos) << report;
  }
}

TEST(ServeLogsE2eTest, EveryJsonLineParsesWhateverTheRequestCarried) {
  TempFolder folder;
  const fs::path access_log = folder.path() / "access.log";
  ServerProcess server(folder.path(),
                       {"--access-log", access_log.string(), "--access-log-format", "json"});
  HttpClient client(server.port());
  const std::string target = "/sort.asp?q=\"a\\b\"\xFF\xE7\x95\x99\xC2\x9B";
  EXPECT_EQ(client.Get(target, {"User-Agent: say \"hi\" \\ \t\xFE\xE7\x95\x99",
                                "Referer: http://x/\"\\\x80",
                                "Cookie: talven=Name=secret-cookie-value"})
                .status,
            400);  // the raw quotes of the query
  // A control character in a header: refused as unreadable, and reported.
  EXPECT_EQ(HttpClient(server.port()).Get("/sort.asp", {"User-Agent: a\x01b"}).status, 400);
  EXPECT_EQ(client.Post("/sortsave.asp", "Name=secret-form-value&message=", {}).status, 400);
  ASSERT_EQ(server.Stop(), 0);
  const fs::path reports = folder.path() / "reports.log";
  std::ofstream(reports) << server.ErrorLog();

  const std::string command = "/usr/bin/python3 " VOREL_JSON_LOG_READER " 'vorel: ' " +
                              access_log.string() + " " + reports.string();
  std::string read;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  for (char chunk[4096]; std::fgets(chunk, sizeof chunk, pipe) != nullptr;) read += chunk;
  ASSERT_EQ(::pclose(pipe), 0) << read << ReadFile(access_log) << server.ErrorLog();
  for (const std::string secret : {"secret-cookie-value", "secret-form-value"}) {
    EXPECT_EQ(ReadFile(access_log).find(secret), std::string::npos) << secret;
    EXPECT_EQ(server.ErrorLog().find(secret), std::string::npos) << secret;
  }
  // What a shipper reads back: the request's own text, made safe.
  EXPECT_NE(read.find(R"("target": "/sort.asp?q=\"a\\x5Cb\"\\xFF\u7559\\xC2\\x9B")"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("agent": "say \"hi\" \\x5C \\x09\\xFE\u7559")"), std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("kind": "board")"), std::string::npos) << read;
  EXPECT_NE(read.find(R"("severity": "notice", "message": "POST /sortsave.asp: )"),
            std::string::npos)
      << read;
  EXPECT_NE(read.find(R"("message": "GET /sort.asp: unreadable request)"), std::string::npos) << read;
}

}  // namespace
}  // namespace vorel::testing
