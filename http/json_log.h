// The server's log lines as JSON, one object per line, for a log shipper:
// an access line's fields (no cookie, no form field) and a report's. Text
// from outside is made safe as for the plain lines (log_escape.h: controls
// and bytes of no well-formed character become the text \xHH), then
// written as a JSON string. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

#include "http/access_log.h"
#include "http/server_log.h"

namespace vorel::http {

// {"time":"2000-10-10T13:55:36.000042-07:00","client":"192.0.2.7","method":"GET",
//  "target":"/sort.asp","version":"HTTP/1.1","status":200,"bytes":2326,
//  "duration_us":1042,"kind":"board","referer":"","agent":""}, without its end.
// `time` is the precise form (log_time.h); `record.time` is not used.
void AppendJsonAccessLine(const AccessRecord& record, std::string_view time, std::string_view kind,
                          std::string& out);

// {"time":"...","severity":"error","message":"..."}, without its end.
void AppendJsonReportLine(Severity severity, std::string_view time, std::string_view message,
                          std::string& out);

}  // namespace vorel::http
