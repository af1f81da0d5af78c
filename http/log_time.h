// The times of the server's log lines, in the server's local time with its
// offset from UTC: formatting is pure; the "now" forms read the clock seam
// (host/clock.h) and are made once a second per thread, so a line costs no
// time conversion. Any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace vorel::http {

// "10/Oct/2000:13:55:36 -0700", as the common and combined log formats
// write the time (between brackets). `local` must carry tm_gmtoff.
std::string FormatAccessLogTime(const std::tm& local);
// "2000-10-10T13:55:36-07:00" (RFC 3339), the time of an error line.
std::string FormatErrorLogTime(const std::tm& local);

// "2000-10-10T13:55:36.000042-07:00": RFC 3339 with microseconds.
std::string FormatPreciseLogTime(const std::tm& local, int microseconds);

// Those forms of the local time at `unix_seconds`.
std::tm LocalTimeAt(std::int64_t unix_seconds);

// Now, in those forms; valid until the thread's next call.
std::string_view AccessLogTimeNow();
std::string_view ErrorLogTimeNow();
// Now to the microsecond, in the precise form.
std::string PreciseLogTimeNow();

}  // namespace vorel::http
