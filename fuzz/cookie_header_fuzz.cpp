// The Cookie header as any browser may send it: parsing never fails, every
// cookie has a name, every name, key and value is UTF-8, and the cookies,
// written back as the host writes its Set-Cookie values and sent again as
// one Cookie header, read back as they were (a cookie none of whose keys
// decoded reads back with one empty value, as its empty text would).
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_target.h"
#include "http/page_response.h"
#include "http/request_decoding.h"
#include "http/response_assembly.h"
#include "base/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorel::http;
  const std::vector<RequestCookie> cookies = ParseCookieHeader(vorel::fuzz::AsText(data, size));

  std::string header;
  std::vector<RequestCookie> expected;
  for (const RequestCookie& cookie : cookies) {
    VOREL_FUZZ_CHECK(!cookie.name.empty() && vorel::IsValidUtf8(cookie.name));
    for (const NameValue& key : cookie.keys) {
      VOREL_FUZZ_CHECK(vorel::IsValidUtf8(key.name) && vorel::IsValidUtf8(key.value));
    }
    const ResponseCookie sent{cookie.name, cookie.keys, std::nullopt};
    const std::string set_cookie = SetCookieHeaderValue(sent);
    VOREL_FUZZ_CHECK(set_cookie.find_first_of("\r\n\t ;,\"", 0) == set_cookie.find("; path=/"));
    if (!header.empty()) header.append("; ");
    header.append(set_cookie.substr(0, set_cookie.find(';')));
    expected.push_back(cookie);
    if (cookie.keys.empty()) expected.back().keys = {{"", ""}};
  }
  VOREL_FUZZ_CHECK(ParseCookieHeader(header) == expected);
  return 0;
}
