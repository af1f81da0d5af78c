// Where the server's lines go: one access line per request (access_log.h),
// and reports of what went wrong, each with a severity. Implementations are
// thread-safe (every worker logs); LogFiles is the server's own, tests
// record the lines.
#pragma once

#include <string_view>

namespace vorel::http {

// As syslog ranks them: a failure of the server, something an operator may
// want to look at, a client's request refused with a reason.
enum class Severity { kError, kWarning, kNotice };

// How the lines are written: the combined log format and plain reports, or
// one JSON object per line for a log shipper (json_log.h).
enum class LogFormat { kCombined, kJson };

// "error", "warning", "notice".
std::string_view SeverityName(Severity severity);

class ServerLog {
 public:
  virtual ~ServerLog() = default;
  // One line in the access log's format, without its end.
  virtual void Access(std::string_view line) = 0;
  // One report, without its end.
  virtual void Report(Severity severity, std::string_view message) = 0;
  // The log files are opened afresh (logrotate moved them: SIGHUP).
  virtual void Reopen() {}
};

}  // namespace vorel::http
