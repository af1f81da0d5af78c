/*
 * Runs LogFiles against real files in a temporary folder, with a ReportFile in place of standard
 * error, and reads back what was written. The journal is imitated by setting JOURNAL_STREAM to
 * such a file's own device and inode. Reports written through LogFiles carry the current time, so
 * the tests search them for parts; AppendReportLine takes a fixed time and is compared whole.
 */
#include "http/log_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/testing/temp_folder.h"

namespace vorel::http {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, so a missing log shows up as a failed
// comparison.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file standing in for standard error.
class ReportFile {
 public:
  explicit ReportFile(fs::path path)
      : path_(std::move(path)), fd_(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600)) {}
  ~ReportFile() { ::close(fd_); }
  int fd() const { return fd_; }
  std::string Text() const { return ReadFile(path_); }
  // "DEVICE:INODE", as systemd sets $JOURNAL_STREAM.
  std::string StreamId() const {
    struct stat s {};
    ::fstat(fd_, &s);
    return std::to_string(s.st_dev) + ":" + std::to_string(s.st_ino);
  }

 private:
  // Must stay declared before fd_, whose initialiser opens this path.
  fs::path path_;
  int fd_;
};

TEST(LogFilesTest, ReportLinesCarryTimeAndSeverityAndThePriorityForTheJournal) {
  const struct {
    Severity severity;
    bool for_journal;
    const char* line;
  } cases[] = {
      {Severity::kError, false, "2024-05-01T12:00:00+08:00 [error] POST /sortsave.asp: full"},
      {Severity::kWarning, false, "2024-05-01T12:00:00+08:00 [warning] POST /sortsave.asp: full"},
      {Severity::kNotice, false, "2024-05-01T12:00:00+08:00 [notice] POST /sortsave.asp: full"},
      {Severity::kError, true, "<3>2024-05-01T12:00:00+08:00 [error] POST /sortsave.asp: full"},
      {Severity::kWarning, true, "<4>2024-05-01T12:00:00+08:00 [warning] POST /sortsave.asp: full"},
      {Severity::kNotice, true, "<5>2024-05-01T12:00:00+08:00 [notice] POST /sortsave.asp: full"},
  };
  for (const auto& c : cases) {
    std::string line;
    AppendReportLine(c.severity, "2024-05-01T12:00:00+08:00", "POST /sortsave.asp: full",
                     c.for_journal, line);
    EXPECT_EQ(line, c.line);
  }
  // The line feed becomes \x0A, so the forged <3> stays inside the notice instead of opening a
  // line of its own.
  std::string forged;
  AppendReportLine(Severity::kNotice, "T", "GET /x\n<3>T [error] y", false, forged);
  EXPECT_EQ(forged, "T [notice] GET /x\\x0A<3>T [error] y");
}

TEST(LogFilesTest, OnTheJournalsStreamEveryLineOpensWithItsPriority) {
  vorel::testing::TempFolder folder;
  ReportFile journal(folder.path() / "journal");
  ReportFile other(folder.path() / "other");
  ::setenv("JOURNAL_STREAM", journal.StreamId().c_str(), 1);
  {
    // The constructor reads JOURNAL_STREAM, so the variable has to be set before this. With no
    // access file both kinds of line go to the one descriptor, and the access line gets a priority
    // too.
    LogFiles log({}, journal.fd());
    log.Report(Severity::kError, "worker error: boom");
    log.Access("127.0.0.1 - - [x] \"GET / HTTP/1.1\" 302 0 \"-\" \"-\" 5");
    // The variable is still set, but this file has another inode, so its lines must carry no
    // priority.
    LogFiles not_journal({}, other.fd());
    not_journal.Report(Severity::kError, "worker error: boom");
  }
  ::unsetenv("JOURNAL_STREAM");
  const std::string text = journal.Text();
  // Searching backwards from position 0 can match only at the very start of the text.
  EXPECT_EQ(text.rfind("<3>", 0), 0u) << text;
  // The <6>, LOG_INFO, directly after the line feed shows that the access line has a priority of
  // its own.
  EXPECT_NE(text.find(" [error] worker error: boom\n<6>127.0.0.1 - - [x] "), std::string::npos)
      << text;
  EXPECT_EQ(other.Text().find('<'), std::string::npos) << other.Text();
  EXPECT_NE(other.Text().find(" [error] worker error: boom\n"), std::string::npos);
}

// logrotate renames the file and sends SIGHUP: the next line goes to a new
// file at the old name.
TEST(LogFilesTest, ReopenStartsANewFileAtThePath) {
  vorel::testing::TempFolder folder;
  ReportFile reports(folder.path() / "reports");
  const fs::path access = folder.path() / "access.log";
  LogFiles log(access, reports.fd());
  log.Access("first");
  fs::rename(access, folder.path() / "access.log.1");
  // The open descriptor follows the renamed file, so this line still lands in access.log.1.
  log.Access("second");
  log.Reopen();
  log.Access("third");
  EXPECT_EQ(ReadFile(folder.path() / "access.log.1"), "first\nsecond\n");
  EXPECT_EQ(ReadFile(access), "third\n");
  // Reopen creates the file with mode 0640, which gives others no access.
  EXPECT_EQ((fs::status(access).permissions() & fs::perms::others_read), fs::perms::none);
  EXPECT_NE(reports.Text().find("[notice] reopened the access log " + access.string() + "\n"),
            std::string::npos)
      << reports.Text();

  // A folder gone: the old file is kept, and the report says why.
  fs::rename(folder.path(), folder.path().string() + "-moved");
  // The open fails before dup3 is reached, so access_fd_ still leads to the file that holds
  // "third".
  log.Reopen();
  log.Access("fourth");
  // The folder goes back to its old name so that the paths used by ReadFile and reports.Text()
  // lead to the files again.
  fs::rename(folder.path().string() + "-moved", folder.path());
  EXPECT_EQ(ReadFile(access), "third\nfourth\n");
  EXPECT_NE(reports.Text().find("[error] cannot reopen the access log " + access.string() +
                                ": No such file or directory"),
            std::string::npos)
      << reports.Text();
}

TEST(LogFilesTest, AnAccessFileThatCannotBeOpenedIsAnError) {
  vorel::testing::TempFolder folder;
  // O_CREAT makes a file but not the folder it should lie in, so the open fails.
  EXPECT_THROW(LogFiles(folder.path() / "missing" / "access.log"), std::system_error);
}

}  // namespace
}  // namespace vorel::http
