// The server's log as an operator reads it: access lines to a file of their
// own or to standard error, reports to standard error with their time and
// severity; each line is one write(2), so lines of many workers never mix.
// When standard error is the journal's stream (systemd's $JOURNAL_STREAM),
// each line opens with its syslog priority, "<3>", which journald takes as
// the entry's priority. Thread-safe; Reopen may run beside the writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "http/server_log.h"

namespace vorel::http {

// A report's line: "2024-05-01T12:00:00+08:00 [error] message", with the
// priority first for the journal ("<3>2024-..."). The message is escaped.
void AppendReportLine(Severity severity, std::string_view time, std::string_view message,
                      bool for_journal, std::string& out);

// Whether `fd` is the stream systemd's journal reads ($JOURNAL_STREAM names
// its device and inode).
bool IsJournalStream(int fd);

class LogFiles : public ServerLog {
 public:
  // An empty `access_file` sends access lines to `report_fd` with the
  // reports. Throws std::system_error when the file can't be opened.
  // With LogFormat::kJson the reports are JSON objects (json_log.h), after
  // the journal's priority when there is one.
  explicit LogFiles(std::filesystem::path access_file = {}, int report_fd = 2,
                    LogFormat format = LogFormat::kCombined);
  ~LogFiles() override;
  LogFiles(const LogFiles&) = delete;
  LogFiles& operator=(const LogFiles&) = delete;

  void Access(std::string_view line) override;
  void Report(Severity severity, std::string_view message) override;
  // Opens the access file afresh at its path and reports it (a notice); on
  // failure the old one is kept and the failure reported.
  void Reopen() override;

 private:
  // Constant after construction.
  const std::filesystem::path access_file_;
  const int report_fd_;
  const bool for_journal_;
  const LogFormat format_;
  // The access file's descriptor, or report_fd_; a reopen puts the new file
  // under the same number (dup2), so writers need no lock.
  const int access_fd_;
};

}  // namespace vorel::http
