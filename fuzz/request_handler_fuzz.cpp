// A request as the host sees it once the header is parsed, through routing,
// target and query splitting, decoding of the query, form and cookies into
// the page's Request object, and back out through the Response's cookies
// and the reply's header. The input is lines: method, target, content type,
// Cookie, Accept-Encoding, then the body (the rest). A stand-in page reads
// what the board's pages read and sets the cookie as a save does. Checked:
// no exception escapes; every value the page reads is UTF-8; the cookie
// sent reads back as set; the reply's header is well formed whatever the
// request held; a page's body is what it wrote.
#include <array>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_site.h"
#include "fuzz/fuzz_target.h"
#include "http/request_decoding.h"
#include "http/request_handler.h"
#include "http/response_assembly.h"
#include "base/utf8.h"

namespace vorel::http {
namespace {

constexpr std::array<std::string_view, 4> kQueryNames{"nextrecord", "windows", "topic", "replyid"};
constexpr std::array<std::string_view, 9> kFormNames{
    "Name", "E-Mail", "icq", "pro", "quest", "topic", "message", "replyid", "windows"};
constexpr std::array<std::string_view, 3> kCookieKeys{"Name", "E-Mail", "icq"};

// What the stand-in page did, for the checks after the reply is made.
struct PageRun {
  bool ran = false;
  std::string written;
  NameValues cookie_keys;
};
PageRun page_run;

std::string ReadText(const Value& value) {
  const std::string text = value.ToText();
  VOREL_FUZZ_CHECK(IsValidUtf8(text));
  return text;
}

PageScriptOutcome StandInPage(std::string_view, std::string_view method,
                              IScriptingContext& context) {
  page_run.ran = true;
  const com::ComPtr<IRequest> request = context.Request();
  const com::ComPtr<IResponse> response = context.Response();
  std::string& written = page_run.written;
  written.append(method);
  for (const std::string_view name : kQueryNames)
    written += "|" + ReadText(request->QueryString(name));
  for (const std::string_view key : kCookieKeys)
    written += "|" + ReadText(request->Cookies("talven", key));
  response->Write(written);
  for (const std::string_view key : kCookieKeys) {
    const std::string value = ReadText(request->Form(key));
    response->SetCookie("talven", key, value);
    page_run.cookie_keys.push_back({std::string(key), value});
  }
  response->SetCookieExpires("talven", DateTime{2005, 9, 9});
  std::string form;
  for (const std::string_view name : kFormNames) form += "|" + ReadText(request->Form(name));
  if (request->Form("replyid").ToText() == "fail") {
    return {PageScriptOutcome::Status::kBadInput, "no such entry" + form, {}};
  }
  if (!request->Form("windows").IsBlank()) response->Redirect("sort.asp?nextrecord=30");
  return {};
}

// The next line of `input`, taken off its front.
std::string_view NextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  return line;
}

HttpMethod MethodNamed(std::string_view name) {
  if (name == "GET") return HttpMethod::kGet;
  if (name == "HEAD") return HttpMethod::kHead;
  if (name == "POST") return HttpMethod::kPost;
  return HttpMethod::kOther;
}

void CheckHead(const Reply& reply) {
  std::string head;
  AppendResponseHead(reply, true, "Thu, 01 Jan 2004 00:00:00 GMT", head);
  const std::string_view text = head;
  VOREL_FUZZ_CHECK(text.find("\r\n\r\n") == text.size() - 4);
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') VOREL_FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
    if (text[i] == '\n') {
      VOREL_FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
      const std::string_view line = text.substr(line_start, i - 1 - line_start);
      if (line_start > 0 && !line.empty()) {
        VOREL_FUZZ_CHECK(line.find(": ") != std::string_view::npos);
      }
      line_start = i + 1;
    }
    VOREL_FUZZ_CHECK(text[i] != '\0');
  }
}

void CheckCookie(const Reply& reply) {
  VOREL_FUZZ_CHECK(reply.set_cookies.size() == 1);
  const std::string& set_cookie = reply.set_cookies.front();
  const std::vector<RequestCookie> read_back =
      ParseCookieHeader(std::string_view(set_cookie).substr(0, set_cookie.find(';')));
  VOREL_FUZZ_CHECK(read_back == std::vector<RequestCookie>{{"talven", page_run.cookie_keys}});
}

}  // namespace
}  // namespace vorel::http

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::http;
  const vorel::fuzz::FuzzSite& site = vorel::fuzz::TheFuzzSite();
  static const RequestHandler handler(SiteFiles(site.site, site.data), StandInPage);

  std::string_view input = vorel::fuzz::AsText(data, size);
  IncomingRequest request;
  request.method = MethodNamed(NextLine(input));
  request.target = NextLine(input);
  request.content_type = NextLine(input);
  request.cookie = NextLine(input);
  request.accepts_gzip = AcceptsGzip(NextLine(input));
  request.body = input;

  page_run = {};
  const Reply reply = handler.Handle(request);
  CheckHead(reply);
  if (!page_run.ran) return 0;
  CheckCookie(reply);
  if (reply.status == HttpStatus::kOk) VOREL_FUZZ_CHECK(reply.body.Text() == page_run.written);
  if (reply.status == HttpStatus::kFound) {
    VOREL_FUZZ_CHECK(reply.location == "sort.asp?nextrecord=30");
  }
  return 0;
}
