// Outside text made safe for a log line, so a request can neither end a
// line, forge a field nor send a terminal's controls: one rule for the
// access log and the error log, bytes written as \xHH where they could.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::http {

// For a quoted field of an access line (request line, referer, agent), as
// nginx escapes them: the double quote, the backslash, control characters
// and every byte beyond ASCII become \xHH; the rest stays as it is.
void AppendQuotedLogText(std::string_view text, std::string& out);

// For the free text of an error line: the same, but a well-formed character
// beyond ASCII (a Chinese message, a request's path) stays readable unless
// it is a control (C1, such as CSI and NEL), a line or paragraph separator
// or a bidirectional control; a byte that begins no well-formed UTF-8
// character becomes \xHH.
void AppendLogText(std::string_view text, std::string& out);

}  // namespace vorel::http
