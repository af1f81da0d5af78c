/*
 * Builds one access line by appending to the caller's string, field by field in a fixed order.
 * Text sent by the client goes through the log escaper, so it can't close a quoted field or start
 * another line; the time is appended as it stands.
 */
#include "http/access_log.h"

#include <charconv>

#include "http/log_escape.h"

namespace vorel::http {
namespace {

// The largest 64-bit number has 20 digits, so the buffer always suffices and the error code needs
// no check.
void AppendNumber(std::uint64_t number, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

// A quoted field; "-" for an empty one, as the format writes it.
void AppendQuoted(std::string_view text, std::string& out) {
  out.push_back('"');
  if (text.empty()) {
    out.push_back('-');
  } else {
    AppendQuotedLogText(text, out);
  }
  out.push_back('"');
}

}  // namespace

void AppendAccessLine(const AccessRecord& record, std::string& out) {
  out.reserve(out.size() + 96 + record.target.size() + record.referer.size() +
              record.user_agent.size());
  if (record.client_address.empty()) {
    out.push_back('-');
  } else {
    AppendQuotedLogText(record.client_address, out);
  }
  out.append(" - - [");
  out.append(record.time);
  out.append("] \"");
  // Without a method the target and version are left out too, and the field reads "-".
  if (record.method.empty()) {
    out.push_back('-');
  } else {
    AppendQuotedLogText(record.method, out);
    out.push_back(' ');
    AppendQuotedLogText(record.target, out);
    out.append(" HTTP/");
    // Version 11 gives 11 / 10 = 1 and 11 % 10 = 1, written "1.1".
    AppendNumber(static_cast<std::uint64_t>(record.version / 10), out);
    out.push_back('.');
    AppendNumber(static_cast<std::uint64_t>(record.version % 10), out);
  }
  out.append("\" ");
  AppendNumber(static_cast<std::uint64_t>(record.status), out);
  out.push_back(' ');
  AppendNumber(record.body_bytes, out);
  out.push_back(' ');
  AppendQuoted(record.referer, out);
  out.push_back(' ');
  AppendQuoted(record.user_agent, out);
  out.push_back(' ');
  AppendNumber(record.microseconds, out);
}

}  // namespace vorel::http
