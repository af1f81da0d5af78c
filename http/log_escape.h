// Outside text made safe for a log line, so a request can neither end a
// line nor forge a field: bytes are written as \xHH where they could.
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vorel::http {

// For a quoted field of an access line (request line, referer, agent), as
// nginx escapes them: the double quote, the backslash, control characters
// and every byte beyond ASCII become \xHH; the rest stays as it is.
void AppendQuotedLogText(std::string_view text, std::string& out);

// For the free text of an error line: control characters and the backslash
// become \xHH; text beyond ASCII (a Chinese message) stays readable.
void AppendLogText(std::string_view text, std::string& out);

}  // namespace vorel::http
