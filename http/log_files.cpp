/*
 * Turns log events into finished lines and writes them to one or two descriptors. The constructor
 * settles which descriptor takes access lines and whether reports go to the journal; after that
 * Access and Report build each line in a local string and pass it to WriteAll, changing nothing in
 * the object. A report's message is escaped on the way, but an access line is written as given, so
 * its caller must have escaped it.
 */
#include "http/log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/whole_number.h"
#include "http/json_log.h"
#include "http/log_escape.h"
#include "http/log_time.h"

namespace vorel::http {
namespace {

int PriorityOf(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return LOG_ERR;
    case Severity::kWarning:
      return LOG_WARNING;
    case Severity::kNotice:
      return LOG_NOTICE;
  }
  return LOG_ERR;
}

void AppendPriority(int priority, std::string& out) {
  out.push_back('<');
  // Works for one digit only, which is enough for syslog's severities 0 to 7: LOG_ERR is 3 and
  // gives <3>.
  out.push_back(static_cast<char>('0' + priority));
  out.push_back('>');
}

// One write(2) for the whole line, past stdio's lock, so workers don't
// queue on it; a short write (a full pipe) goes on with the rest.
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    // A signal came before any byte was written, so the same text is tried again.
    if (written < 0 && errno == EINTR) continue;
    // On any other failure the rest of the line is dropped without a report; stopping at 0 too
    // keeps the loop from spinning.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// O_APPEND puts each write at the file's current end. The mode counts only when the file is
// created, and the umask may narrow it.
int OpenForAppending(const std::filesystem::path& file) {
  // Client addresses are personal data: the file is for its owner and group.
  return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

}  // namespace

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNotice:
      return "notice";
  }
  return "error";
}

void AppendReportLine(Severity severity, std::string_view time, std::string_view message,
                      bool for_journal, std::string& out) {
  if (for_journal) AppendPriority(PriorityOf(severity), out);
  out.append(time);
  out.append(" [");
  out.append(SeverityName(severity));
  out.append("] ");
  AppendLogText(message, out);
}

// The variable alone is not enough, since a process can inherit it and have its output redirected.
// Its two numbers, device:inode, must match what fstat says of `fd`; a malformed value counts as
// no.
bool IsJournalStream(int fd) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  const std::string_view text = stream;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::optional<dev_t> device = ParseWholeNumber<dev_t>(text.substr(0, colon));
  const std::optional<ino_t> inode = ParseWholeNumber<ino_t>(text.substr(colon + 1));
  if (!device || !inode) return false;
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_dev == *device && status.st_ino == *inode;
}

// Members are initialised in the order the class declares them, so access_file_ is ready when
// access_fd_ is opened from it; the parameter has been moved from by then.
LogFiles::LogFiles(std::filesystem::path access_file, int report_fd, LogFormat format)
    : access_file_(std::move(access_file)),
      report_fd_(report_fd),
      for_journal_(IsJournalStream(report_fd)),
      format_(format),
      access_fd_(access_file_.empty() ? report_fd : OpenForAppending(access_file_)) {
  if (access_fd_ < 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot open the access log " + access_file_.string());
  }
}

LogFiles::~LogFiles() {
  // report_fd_ belongs to the caller and stays open.
  if (access_fd_ != report_fd_) ::close(access_fd_);
}

void LogFiles::Access(std::string_view line) {
  std::string out;
  // Four more bytes: three for <6> and one for the line feed.
  out.reserve(line.size() + 4);
  if (for_journal_ && access_fd_ == report_fd_) AppendPriority(LOG_INFO, out);
  out.append(line);
  out.push_back('\n');
  WriteAll(access_fd_, out);
}

void LogFiles::Report(Severity severity, std::string_view message) {
  std::string out;
  out.reserve(message.size() + 48);
  if (format_ == LogFormat::kJson) {
    if (for_journal_) AppendPriority(PriorityOf(severity), out);
    AppendJsonReportLine(severity, PreciseLogTimeNow(), message, out);
  } else {
    AppendReportLine(severity, ErrorLogTimeNow(), message, for_journal_, out);
  }
  out.push_back('\n');
  WriteAll(report_fd_, out);
}

void LogFiles::Reopen() {
  if (access_file_.empty()) return;
  const int fresh = OpenForAppending(access_file_);
  // dup3 replaces the old file under the same number in one step, so a writer on another thread
  // meets either the old file or the new one. The flag is given again because a duplicate doesn't
  // inherit close-on-exec.
  if (fresh < 0 || ::dup3(fresh, access_fd_, O_CLOEXEC) < 0) {
    // Taken before close and Report, whose own calls may change errno.
    const std::error_code ec(errno, std::generic_category());
    if (fresh >= 0) ::close(fresh);
    Report(Severity::kError,
           "cannot reopen the access log " + access_file_.string() + ": " + ec.message());
    return;
  }
  ::close(fresh);
  Report(Severity::kNotice, "reopened the access log " + access_file_.string());
}

}  // namespace vorel::http
