/*
 * Builds the host's own HTML, passing each message through HtmlEscape before it joins the markup.
 */
#include "host/http/host_pages.h"

#include "host/html_escape.h"

#include <cstdio>

namespace vorel::http {

std::string ErrorReport(std::string_view message) {
  return "<p><b>Error</b>: " + HtmlEscape(message) + "</p>";
}

Reply HostPage(HttpStatus status, std::string_view message) {
  // Room for a three-digit status and its terminator; snprintf would cut a number longer than
  // seven characters.
  char code[8];
  std::snprintf(code, sizeof code, "%d", static_cast<int>(status));
  const std::string title = std::string(code) + " " + std::string(ReasonPhrase(status));
  Reply reply;
  reply.status = status;
  reply.body = "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p>" +
               HtmlEscape(message) + "</p></body></html>";
  return reply;
}

}  // namespace vorel::http
