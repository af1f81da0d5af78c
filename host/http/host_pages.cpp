#include "host/http/host_pages.h"

#include <cstdio>

namespace vorel::http {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string ErrorReport(std::string_view message) {
  return "<p><b>Error</b>: " + EscapeHtml(message) + "</p>";
}

Reply HostPage(HttpStatus status, std::string_view message) {
  char code[8];
  std::snprintf(code, sizeof code, "%d", static_cast<int>(status));
  const std::string title = std::string(code) + " " + std::string(ReasonPhrase(status));
  Reply reply;
  reply.status = status;
  reply.body = "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p>" +
               EscapeHtml(message) + "</p></body></html>";
  return reply;
}

}  // namespace vorel::http
