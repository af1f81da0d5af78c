// One access line per request, in the combined log format with the time the
// answer took in microseconds after it:
//   127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET /sort.asp HTTP/1.1" 200 2326 "REFERER" "AGENT"
//   1042
// Outside text is escaped (log_escape.h); nothing secret is ever a field
// (no cookie, no form field). Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorel::http {

struct AccessRecord {
  std::string_view client_address;  // empty: "-"
  std::string_view time;            // "10/Oct/2000:13:55:36 -0700" (log_time.h)
  // The request line's parts, as sent; an empty method: no request line was read.
  std::string_view method;
  std::string_view target;
  int version = 11;  // 11: HTTP/1.1, 10: HTTP/1.0
  int status = 0;
  std::uint64_t body_bytes = 0;  // of the answer, as sent
  std::string_view referer;      // empty: "-"
  std::string_view user_agent;   // empty: "-"
  std::uint64_t microseconds = 0;
};

// Appends the line, without its end.
void AppendAccessLine(const AccessRecord& record, std::string& out);

}  // namespace vorel::http
