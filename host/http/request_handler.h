// One request in, one reply out, with no socket in sight: routing, decoding
// of the query, form and cookies, the page objects and the page script of
// the board's three pages, the site's static files and the host's own short
// pages. Constant after construction; Handle may run on many threads at
// once (the runner must allow that).
#pragma once

#include <functional>
#include <string_view>

#include "host/http/reply.h"
#include "host/http/site_files.h"
#include "host/page_script.h"

namespace vorel::http {

// Runs one page script: RunPageScript, or a stand-in in tests.
using PageRunner = std::function<PageScriptOutcome(std::string_view progid, std::string_view method,
                                                   IScriptingContext& context)>;

enum class HttpMethod { kGet, kHead, kPost, kOther };

// The parts of a request the handler reads; views into the caller's request.
struct IncomingRequest {
  HttpMethod method = HttpMethod::kGet;
  std::string_view target;        // "/sort.asp?nextrecord=30"
  std::string_view content_type;  // of the body, as sent
  std::string_view cookie;        // the Cookie header, as sent
  std::string_view body;
};

class RequestHandler {
 public:
  RequestHandler(SiteFiles site, PageRunner runner);

  // For HEAD the reply is made as for GET; the caller sends no body.
  Reply Handle(const IncomingRequest& request) const;

 private:
  Reply RunPage(const IncomingRequest& request, std::string_view query,
                std::string_view method_name) const;
  Reply ServeFile(const IncomingRequest& request, std::string_view path) const;

  // Constant after construction.
  const SiteFiles site_;
  const PageRunner runner_;
};

}  // namespace vorel::http
