/*
 * Turns one parsed request into one reply. Handle calls Route, which picks a redirect, a board
 * page, a short host page or a static file by path, and then settles gzip form, entity tag and 304
 * for whatever came back. RunPage decodes the input, runs the page script on fresh page objects
 * and assembles what it left behind; ServeFile reads from the site folder. Requests share just the
 * gzip cache and the log throttle, so the rest of a request's state lives on its own stack.
 */
#include "http/request_handler.h"

#include <array>
#include <exception>

#include "base/ascii_case.h"
#include "http/conditional_request.h"
#include "http/header_lists.h"
#include "http/host_pages.h"
#include "http/page_context.h"
#include "http/request_decoding.h"
#include "http/response_assembly.h"
#include "http/visitor_messages.h"
#include "pagehost/visitor_messages.h"

namespace vorel::http {
namespace {

constexpr std::string_view kProgId = "vorel.book";
constexpr std::string_view kFileMethods = "GET, HEAD";
// Bodies below this go as they are: compressing them saves next to nothing.
constexpr std::size_t kSmallestGzipBody = 1024;

struct PageRoute {
  std::string_view path;
  std::string_view method_name;  // of the component
  // The HTTP methods the page takes, as an Allow header lists them. Only a
  // post saves: a link followed by a crawler or a prefetcher, or an image
  // on another site, must not make an entry.
  std::string_view allow;
};
// Route compares the whole path with these, ignoring case, and the first match decides. The allow
// text serves twice: it is what the method is checked against and what a 405 reply lists.
constexpr std::array<PageRoute, 8> kPageRoutes{{
    {"/sort.asp", "book", "GET, HEAD, POST"},
    {"/sortthread.asp", "thread", "GET, HEAD"},
    {"/sortsearch.asp", "search", "GET, HEAD"},
    {"/opensearch.xml", "opensearch", "GET, HEAD"},
    {"/sortinput.asp", "into", "GET, HEAD, POST"},
    {"/sortsave.asp", "Savetodb", "POST"},
    {"/feed.atom", "feed", "GET, HEAD"},
    {"/healthz", "healthz", "GET, HEAD"},
}};

// Static files of these kinds change with a release, not by the day.
constexpr std::string_view kImageCacheControl = "public, max-age=86400";
// Appended to the entity tag of a body sent in gzip form: another
// representation, so another strong tag.
constexpr std::string_view kGzipTagSuffix = "-gzip";

std::string_view MethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::kGet:
      return "GET";
    case HttpMethod::kHead:
      return "HEAD";
    case HttpMethod::kPost:
      return "POST";
    case HttpMethod::kOther:
      break;
  }
  // An empty name is what makes Takes refuse kOther for any list, so such a request doesn't reach
  // a page script.
  return {};
}

// Whether the methods of an Allow list ("GET, HEAD, POST") take `method`.
bool Takes(std::string_view allow, HttpMethod method) {
  const std::string_view name = MethodName(method);
  if (name.empty()) return false;
  // NextListItem consumes the view it is given; allow is this function's own copy, so the caller's
  // list stays whole.
  while (const std::optional<std::string_view> item = NextListItem(allow)) {
    if (*item == name) return true;
  }
  return false;
}

// Pages of the site that the board links to but that are not the board's.
constexpr std::array<std::string_view, 3> kOtherSitePages{
    "/talvensend.asp",
    "/icq.asp",
    "/talvenshow.asp",
};

bool IsFormContentType(std::string_view content_type) {
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  if (!StartsWithIgnoringCase(content_type, kForm)) return false;
  const std::string_view rest = content_type.substr(kForm.size());
  // The prefix alone is not enough: a longer type name that merely begins with kForm must fail,
  // while "; charset=UTF-8" after it is fine.
  return rest.empty() || rest.front() == ';' || rest.front() == ' ' || rest.front() == '\t';
}

// Whether the reply's body would go in gzip form to a client that takes it.
bool Compressible(const Reply& reply) {
  // Error pages, redirects and images fall out here, so they are sent plain and get no Vary on the
  // encoding from Handle.
  return reply.status == HttpStatus::kOk &&
         (reply.content_type == kHtmlContentType || reply.content_type == kAtomContentType) &&
         reply.body.size() >= kSmallestGzipBody;
}

// "\"tag\"" -> "\"tag-gzip\"".
std::string GzipEntityTag(const std::string& etag) {
  // Drops the closing quote, adds the suffix and closes it again. The tag must be non-empty and
  // end in a quote; Handle calls this for non-empty tags only.
  return etag.substr(0, etag.size() - 1) + std::string(kGzipTagSuffix) + "\"";
}

// The 304 for a reply: its validators and headers, no body.
Reply NotModified(Reply reply) {
  // Filled field by field from an empty reply, so that a body, a gzip body or a log detail can't
  // slip through. A header field added to Reply that a 304 should repeat has to be copied here
  // too.
  Reply answer;
  answer.status = HttpStatus::kNotModified;
  answer.content_type = reply.content_type;
  answer.set_cookies = std::move(reply.set_cookies);
  answer.etag = std::move(reply.etag);
  answer.last_modified = std::move(reply.last_modified);
  answer.cache_control = std::move(reply.cache_control);
  answer.varies_by_encoding = reply.varies_by_encoding;
  answer.headers = std::move(reply.headers);
  return answer;
}

Reply WithLogDetail(Reply reply, std::string detail) {
  reply.log_detail = std::move(detail);
  return reply;
}

// The server variables a page may read of its request.
NameValues ServerVariablesOf(const IncomingRequest& request) {
  NameValues variables;
  const auto add = [&variables](std::string_view name, std::string_view value) {
    variables.push_back({std::string(name), std::string(value)});
  };
  add("REMOTE_ADDR", request.client_address);
  add("REQUEST_METHOD", MethodName(request.method));
  add("HTTP_HOST", request.host);
  add("HTTP_ORIGIN", request.origin);
  add("HTTP_REFERER", request.referer);
  add("HTTP_USER_AGENT", request.user_agent);
  return variables;
}

Reply MethodNotAllowed(std::string_view allow) {
  Reply reply = HostPage(HttpStatus::kMethodNotAllowed, kMethodMessage);
  reply.allow = allow;
  return reply;
}

}  // namespace

RequestHandler::RequestHandler(SiteFiles site, PageRunner runner)
    : site_(std::move(site)), runner_(std::move(runner)) {}

bool AcceptsGzip(std::string_view accept_encoding) {
  while (const std::optional<std::string_view> item = NextListItem(accept_encoding)) {
    const std::size_t semicolon = item->find(';');
    std::string_view coding = TrimBlanks(item->substr(0, semicolon));
    // Other codings are skipped, but the first gzip or "*" item settles the answer: "gzip;q=0, *"
    // is refused at its first item and the star is not looked at.
    if (!EqualsIgnoringCase(coding, "gzip") && coding != "*") continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view parameter = TrimBlanks(item->substr(semicolon + 1));
    // A parameter other than q carries no refusal, so the coding counts as taken.
    if (!StartsWithIgnoringCase(parameter, "q=")) return true;
    const std::string_view q = TrimBlanks(parameter.substr(2));
    // Looks for a character other than "0" and ".": "0.5" has a 5 and is taken, "0.000" has none
    // and is refused.
    return q.find_first_not_of("0.") != std::string_view::npos;  // q=0, q=0.000 refuse
  }
  return false;
}

Reply RequestHandler::Handle(const IncomingRequest& request) const {
  // The page runs in full even when the answer turns out to be a 304, because its tag is known
  // only afterwards.
  Reply reply = Route(request);
  const bool compressible = Compressible(reply);
  // Set for the plain form as well: a shared cache must learn that another client could get other
  // bytes from this address.
  reply.varies_by_encoding = compressible;
  const bool gzip_form = compressible && request.accepts_gzip;
  std::string plain_etag;
  if (gzip_form && !reply.etag.empty()) {
    plain_etag = reply.etag;
    // Must come before the validator check below. A client holding the plain form sends the plain
    // tag, and that must not match when the reply would now go in gzip form.
    reply.etag = GzipEntityTag(reply.etag);
  }
  const bool conditional =
      request.method == HttpMethod::kGet || request.method == HttpMethod::kHead;
  if (conditional && reply.status == HttpStatus::kOk &&
      IsNotModified({request.if_none_match, request.if_modified_since}, reply.etag,
                    reply.modified_seconds)) {
    // Returning before the compression below spares that work when the client already has the
    // bytes.
    return NotModified(std::move(reply));
  }
  if (gzip_form) {
    // Null means there is no gzip form to send. The plain body then goes out, and its tag has to
    // go back to the plain one to match it.
    if (std::shared_ptr<const std::string> gzip = gzip_->Compressed(reply.body)) {
      reply.encoded_body = std::move(gzip);
      reply.content_encoding = "gzip";
    } else if (!plain_etag.empty()) {
      reply.etag = std::move(plain_etag);  // sent as it is after all
    }
  }
  return reply;
}

Reply RequestHandler::Route(const IncomingRequest& request) const {
  const std::size_t question = request.target.find('?');
  const std::string_view path = request.target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : request.target.substr(question + 1);
  if (path.empty() || path.front() != '/') {
    return WithLogDetail(HostPage(HttpStatus::kBadRequest, kUnreadableRequestMessage),
                         "request target is not a path");
  }
  if (path == "/") {
    Reply reply;
    reply.status = HttpStatus::kFound;
    reply.location = "/sort.asp";
    return reply;
  }
  for (const PageRoute& route : kPageRoutes) {
    if (!EqualsIgnoringCase(path, route.path)) continue;
    // A known page with the wrong method ends here with 405 and does not fall through to the
    // static files.
    if (!Takes(route.allow, request.method)) return MethodNotAllowed(route.allow);
    return RunPage(request, query, route.method_name);
  }
  // Checked before ServeFile and without regard to the method, so a post to one of these gets this
  // 404 and not the 405 for files.
  for (const std::string_view other : kOtherSitePages) {
    if (EqualsIgnoringCase(path, other))
      return HostPage(HttpStatus::kNotFound, kNotOnThisBoardMessage);
  }
  return ServeFile(request, path);
}

Reply RequestHandler::RunPage(const IncomingRequest& request, std::string_view query,
                              std::string_view method_name) const {
  std::optional<NameValues> query_items = DecodeUrlEncoded(query);
  if (!query_items) {
    return WithLogDetail(HostPage(HttpStatus::kBadRequest, kBadEncodingMessage),
                         "malformed query string");
  }
  NameValues form_items;
  // A post without a body passes whatever its content type and gives the page an empty form. A
  // body sent with GET or HEAD is ignored.
  if (request.method == HttpMethod::kPost && !request.body.empty()) {
    if (!IsFormContentType(request.content_type)) {
      return WithLogDetail(HostPage(HttpStatus::kUnsupportedMediaType, kNotAFormMessage),
                           "posted body of type '" + std::string(request.content_type) + "'");
    }
    std::optional<NameValues> decoded = DecodeUrlEncoded(request.body);
    if (!decoded) {
      return WithLogDetail(HostPage(HttpStatus::kBadRequest, kBadEncodingMessage),
                           "malformed form body");
    }
    form_items = std::move(*decoded);
  }

  auto page_request =
      MakeHostObject<PageRequest>(std::move(*query_items), std::move(form_items),
                                  ParseCookieHeader(request.cookie), ServerVariablesOf(request));
  auto page_response = MakeHostObject<PageResponse>();
  auto context = MakeHostObject<PageContext>(page_request, page_response);
  PageScriptOutcome outcome;
  // An exception from the script becomes an ordinary failure outcome. Its text goes into the log
  // detail alone; the visitor sees the fixed message.
  try {
    outcome = runner_(kProgId, method_name, *context);
  } catch (const std::exception& e) {
    outcome = {PageScriptOutcome::Status::kFailure, std::string(kPageFailedMessage),
               std::string(kProgId) + "." + std::string(method_name) + " threw: " + e.what()};
  } catch (...) {
    outcome = {PageScriptOutcome::Status::kFailure, std::string(kPageFailedMessage),
               std::string(kProgId) + "." + std::string(method_name) + " threw"};
  }
  // Runs after a normal return and after an exception alike, and closes the objects before their
  // state is taken, so that a reference the script kept can't write to a finished page.
  context->EndPage();
  Reply reply = AssemblePageReply(page_response->TakeState(), outcome);
  // One throttle serves the whole handler, so different pages failing within the same minute share
  // its one log line. The reply itself stays a 503.
  if (reply.status == HttpStatus::kServiceUnavailable) {
    reply.log_detail =
        unavailable_log_->Pass(std::move(reply.log_detail), LogThrottle::Clock::now());
  }
  return reply;
}

Reply RequestHandler::ServeFile(const IncomingRequest& request, std::string_view path) const {
  // Comes before the lookup, so a post is answered 405 whether or not the file exists.
  if (request.method != HttpMethod::kGet && request.method != HttpMethod::kHead) {
    return MethodNotAllowed(kFileMethods);
  }
  std::optional<SiteFile> file = site_.Load(path);
  if (!file) return HostPage(HttpStatus::kNotFound, kNotFoundMessage);
  Reply reply;
  reply.content_type = file->content_type;
  reply.body = std::move(file->bytes);
  reply.etag = '"' + file->entity_tag + '"';
  // Kept as a number beside the header text because IsNotModified in Handle is given the seconds.
  reply.modified_seconds = file->modified_seconds;
  reply.last_modified = DateTime::FromUnixSeconds(file->modified_seconds).ToHttpDate();
  if (reply.content_type.starts_with("image/")) reply.cache_control = kImageCacheControl;
  return reply;
}

}  // namespace vorel::http
