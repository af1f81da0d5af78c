/*
 * Writes JSON objects straight into the caller's string, field by field in a fixed order. Text
 * takes two steps, AppendLogText and then AppendJsonString, so no control character is left when
 * it is quoted; numbers go in bare. The line end is left to the caller.
 */
#include "http/json_log.h"

#include <charconv>
#include <cstdint>

#include "http/log_escape.h"

namespace vorel::http {
namespace {

// `text`, made safe for a log line already, as a JSON string: what is left
// to escape is the quote and the backslash.
void AppendJsonString(std::string_view safe, std::string& out) {
  out.push_back('"');
  for (const char c : safe) {
    // The backslashes met here begin the log's own escapes: a line feed arrives as \x0A and leaves
    // as \\x0A, which a JSON reader turns back into the visible text \x0A.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// The last character of `out` decides the comma: a brace means this is the first field. So the
// opening brace must be written before, and `name` must need no escaping.
void AppendField(std::string_view name, std::string& out) {
  if (out.back() != '{') out.push_back(',');
  out.push_back('"');
  out.append(name);
  out.append("\":");
}

void AppendTextField(std::string_view name, std::string_view text, std::string& out) {
  AppendField(name, out);
  std::string safe;
  AppendLogText(text, safe);
  AppendJsonString(safe, out);
}

void AppendNumberField(std::string_view name, std::uint64_t number, std::string& out) {
  AppendField(name, out);
  // The largest 64-bit number has 20 digits, so to_chars can't run out of room.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

void AppendJsonAccessLine(const AccessRecord& record, std::string_view time, std::string_view kind,
                          std::string& out) {
  out.push_back('{');
  AppendTextField("time", time, out);
  AppendTextField("client", record.client_address, out);
  AppendTextField("method", record.method, out);
  AppendTextField("target", record.target, out);
  // Without a method there is no request line to take a version from, so the field is left out.
  // Otherwise the version is major times ten plus minor: 11 gives HTTP/1.1.
  if (!record.method.empty()) {
    const std::string version =
        "HTTP/" + std::to_string(record.version / 10) + "." + std::to_string(record.version % 10);
    AppendTextField("version", version, out);
  }
  AppendNumberField("status", static_cast<std::uint64_t>(record.status), out);
  AppendNumberField("bytes", record.body_bytes, out);
  AppendNumberField("duration_us", record.microseconds, out);
  AppendTextField("kind", kind, out);
  AppendTextField("referer", record.referer, out);
  AppendTextField("agent", record.user_agent, out);
  out.push_back('}');
}

void AppendJsonReportLine(Severity severity, std::string_view time, std::string_view message,
                          std::string& out) {
  out.push_back('{');
  AppendTextField("time", time, out);
  AppendTextField("severity", SeverityName(severity), out);
  AppendTextField("message", message, out);
  out.push_back('}');
}

}  // namespace vorel::http
