/*
 * Turns one request into one reply. Handle splits the target at the '?' and picks a route: the
 * root redirects, a page path goes to RunPage, a path listed as another site's page gets a 404,
 * and the rest goes to ServeFile. RunPage decodes the input before it builds the page objects, so
 * a script never runs on a malformed query or form. Each call keeps its working state in locals,
 * and refusals are ordinary replies, some with a detail for the log.
 */
#include "host/http/request_handler.h"

#include <array>
#include <exception>

#include "host/http/ascii_case.h"
#include "host/http/host_pages.h"
#include "host/http/page_context.h"
#include "host/http/request_decoding.h"
#include "host/http/response_assembly.h"

namespace vorel::http {
namespace {

constexpr std::string_view kProgId = "vorel.book";
constexpr std::string_view kPageMethods = "GET, HEAD, POST";
constexpr std::string_view kFileMethods = "GET, HEAD";

// The path is compared whole and without regard to case; method_name is what the runner gets along
// with kProgId.
struct PageRoute {
  std::string_view path;
  std::string_view method_name;  // of the component
};
constexpr std::array<PageRoute, 3> kPageRoutes{{
    {"/sort.asp", "book"},
    {"/sortinput.asp", "into"},
    {"/sortsave.asp", "Savetodb"},
}};

// Pages of the site that the board links to but that are not the board's.
constexpr std::array<std::string_view, 3> kOtherSitePages{
    "/talvensend.asp",
    "/icq.asp",
    "/talvenshow.asp",
};

// The type must end where kForm does or go on with a parameter or blank:
// "application/x-www-form-urlencoded; charset=UTF-8" passes, while the same name with a further
// letter does not.
bool IsFormContentType(std::string_view content_type) {
  constexpr std::string_view kForm = "application/x-www-form-urlencoded";
  if (!StartsWithIgnoringCase(content_type, kForm)) return false;
  const std::string_view rest = content_type.substr(kForm.size());
  return rest.empty() || rest.front() == ';' || rest.front() == ' ' || rest.front() == '\t';
}

Reply WithLogDetail(Reply reply, std::string detail) {
  reply.log_detail = std::move(detail);
  return reply;
}

Reply MethodNotAllowed(std::string_view allow) {
  Reply reply = HostPage(HttpStatus::kMethodNotAllowed, kMethodMessage);
  reply.allow = allow;
  return reply;
}

}  // namespace

RequestHandler::RequestHandler(SiteFiles site, PageRunner runner)
    : site_(std::move(site)), runner_(std::move(runner)) {}

Reply RequestHandler::Handle(const IncomingRequest& request) const {
  const std::size_t question = request.target.find('?');
  // Without a '?' the count is npos and the path is the whole target. "/sort.asp?nextrecord=30"
  // gives "/sort.asp" and "nextrecord=30"; a second '?' stays in the query.
  const std::string_view path = request.target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : request.target.substr(question + 1);
  if (path.empty() || path.front() != '/') {
    return WithLogDetail(HostPage(HttpStatus::kBadRequest, kUnreadableRequestMessage),
                         "request target is not a path");
  }
  // Answered before any look at the method, and the query is not carried over to the new location.
  if (path == "/") {
    Reply reply;
    reply.status = HttpStatus::kFound;
    reply.location = "/sort.asp";
    return reply;
  }
  // Pages are tried before files, so a site file at one of these paths is not served from here.
  for (const PageRoute& route : kPageRoutes) {
    if (EqualsIgnoringCase(path, route.path)) return RunPage(request, query, route.method_name);
  }
  for (const std::string_view other : kOtherSitePages) {
    if (EqualsIgnoringCase(path, other))
      return HostPage(HttpStatus::kNotFound, kNotOnThisBoardMessage);
  }
  return ServeFile(request, path);
}

Reply RequestHandler::RunPage(const IncomingRequest& request, std::string_view query,
                              std::string_view method_name) const {
  if (request.method == HttpMethod::kOther) return MethodNotAllowed(kPageMethods);
  std::optional<NameValues> query_items = DecodeUrlEncoded(query);
  if (!query_items) {
    return WithLogDetail(HostPage(HttpStatus::kBadRequest, kBadEncodingMessage),
                         "malformed query string");
  }
  NameValues form_items;
  // A POST with an empty body runs with no form items whatever its content type; a body sent with
  // GET or HEAD is ignored.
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

  auto page_request = MakeHostObject<PageRequest>(std::move(*query_items), std::move(form_items),
                                                  ParseCookieHeader(request.cookie));
  auto page_response = MakeHostObject<PageResponse>();
  auto context = MakeHostObject<PageContext>(page_request, page_response);
  PageScriptOutcome outcome;
  // A throwing runner becomes a failure outcome, so the reply is still assembled, together with
  // what the page wrote before it threw. The exception's text goes in the last field, apart from
  // the plain kPageFailedMessage.
  try {
    outcome = runner_(kProgId, method_name, *context);
  } catch (const std::exception& e) {
    outcome = {PageScriptOutcome::Status::kFailure, std::string(kPageFailedMessage),
               std::string(kProgId) + "." + std::string(method_name) + " threw: " + e.what()};
  } catch (...) {
    outcome = {PageScriptOutcome::Status::kFailure, std::string(kPageFailedMessage),
               std::string(kProgId) + "." + std::string(method_name) + " threw"};
  }
  context->EndPage();
  // TakeState empties page_response by move, so this must stay its last use.
  return AssemblePageReply(page_response->TakeState(), outcome);
}

Reply RequestHandler::ServeFile(const IncomingRequest& request, std::string_view path) const {
  // POST is refused here though pages accept it, hence the shorter Allow list.
  if (request.method != HttpMethod::kGet && request.method != HttpMethod::kHead) {
    return MethodNotAllowed(kFileMethods);
  }
  std::optional<SiteFile> file = site_.Load(path);
  if (!file) return HostPage(HttpStatus::kNotFound, kNotFoundMessage);
  Reply reply;
  reply.content_type = file->content_type;
  reply.body = std::move(file->bytes);
  return reply;
}

}  // namespace vorel::http
