/*
 * Each lookup checks that the page is still open and then searches its own list from the front.
 */
#include "http/page_request.h"

#include "base/ascii_case.h"

namespace vorel::http {
namespace {

// The first match wins: with a=1 and A=2 in the list, either spelling gives 1.
Value FirstValue(const NameValues& items, std::string_view name) {
  for (const NameValue& item : items) {
    if (EqualsIgnoringCase(item.name, name)) return Value(item.value);
  }
  return Value();
}

}  // namespace

PageRequest::PageRequest(NameValues query, NameValues form, std::vector<RequestCookie> cookies,
                         NameValues server_variables)
    : query_(std::move(query)),
      form_(std::move(form)),
      cookies_(std::move(cookies)),
      server_variables_(std::move(server_variables)) {}

Value PageRequest::QueryString(std::string_view name) {
  RequireOpen();
  return FirstValue(query_, name);
}

Value PageRequest::Form(std::string_view name) {
  RequireOpen();
  return FirstValue(form_, name);
}

Value PageRequest::Cookies(std::string_view name, std::string_view key) {
  RequireOpen();
  for (const RequestCookie& cookie : cookies_) {
    // The first cookie of that name settles it: when it lacks the key, the result is empty even if
    // a later cookie of the same name has it.
    if (EqualsIgnoringCase(cookie.name, name)) return FirstValue(cookie.keys, key);
  }
  return Value();
}

Value PageRequest::ServerVariables(std::string_view name) {
  RequireOpen();
  return FirstValue(server_variables_, name);
}

}  // namespace vorel::http
