// One request in, one reply out, with no socket in sight: routing, decoding
// of the query, form and cookies, the page objects and the page script of
// the board's pages, its feed and health check, the site's static files and the host's own short
// pages. Constant after construction; Handle may run on many threads at
// once (the runner must allow that).
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "http/gzip_cache.h"
#include "http/log_throttle.h"
#include "http/reply.h"
#include "http/site_files.h"
#include "pagehost/page_script.h"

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
  bool accepts_gzip = false;  // Accept-Encoding names gzip
  // If-None-Match and If-Modified-Since as sent; empty when missing.
  std::string_view if_none_match;
  std::string_view if_modified_since;
  // The client's address as the host resolved it (the peer's, or behind a
  // trusted proxy the forwarded one); empty when unknown.
  std::string_view client_address;
  // The request came through a trusted proxy that says it reached it over
  // HTTPS (X-Forwarded-Proto: https).
  bool https_by_proxy = false;
  // These headers as sent; empty when missing.
  std::string_view host;
  std::string_view origin;
  std::string_view referer;
  std::string_view user_agent;
};

// Whether an Accept-Encoding header value takes gzip (a "gzip" or "*" item
// without q=0).
bool AcceptsGzip(std::string_view accept_encoding);

class RequestHandler {
 public:
  RequestHandler(SiteFiles site, PageRunner runner);

  // For HEAD the reply is made as for GET; the caller sends no body. A page
  // goes in gzip form to a request that takes it, with an entity tag of its
  // own. A GET or HEAD whose validators name what it would get is answered
  // 304 with the same validators and no body.
  Reply Handle(const IncomingRequest& request) const;

 private:
  Reply Route(const IncomingRequest& request) const;
  Reply RunPage(const IncomingRequest& request, std::string_view query,
                std::string_view method_name) const;
  Reply ServeFile(const IncomingRequest& request, std::string_view path) const;

  // Constant after construction.
  const SiteFiles site_;
  const PageRunner runner_;
  const std::shared_ptr<GzipCache> gzip_ = std::make_shared<GzipCache>();  // thread-safe
  // A page unavailable for now (a full disk) is logged once a minute.
  const std::shared_ptr<LogThrottle> unavailable_log_ =
      std::make_shared<LogThrottle>(std::chrono::minutes(1));  // thread-safe
};

}  // namespace vorel::http
