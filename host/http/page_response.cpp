/*
 * Collects what a page script writes, redirects to and sets as cookies in state_, which TakeState
 * finally hands over by move. Each writer calls RequireOpen before it touches state_.
 */
#include "host/http/page_response.h"

#include <utility>

#include "host/ascii_case.h"

namespace vorel::http {

void PageResponse::Write(std::string_view text) {
  RequireOpen();
  state_.body.Append(text);
}

void PageResponse::WriteShared(std::shared_ptr<const std::string> text) {
  RequireOpen();
  state_.body.AppendShared(std::move(text));
}

void PageResponse::Redirect(std::string_view url) {
  RequireOpen();
  // The first redirect wins; later ones are ignored.
  if (!state_.redirect) state_.redirect = std::string(url);
}

void PageResponse::SetCookie(std::string_view name, std::string_view key, std::string_view value) {
  RequireOpen();
  ResponseCookie& cookie = FindOrAddCookie(name);
  // Keys match without regard to case: setting "ID" after "id" replaces the value and keeps the
  // spelling "id".
  for (NameValue& existing : cookie.keys) {
    if (EqualsIgnoringCase(existing.name, key)) {
      existing.value = std::string(value);
      return;
    }
  }
  cookie.keys.push_back({std::string(key), std::string(value)});
}

void PageResponse::SetCookieExpires(std::string_view name, const DateTime& when) {
  RequireOpen();
  FindOrAddCookie(name).expires = when;
}

ResponseState PageResponse::TakeState() {
  // Closed first, so RequireOpen stands between later writers and the moved-from state.
  Close();
  return std::move(state_);
}

ResponseCookie& PageResponse::FindOrAddCookie(std::string_view name) {
  for (ResponseCookie& cookie : state_.cookies) {
    if (EqualsIgnoringCase(cookie.name, name)) return cookie;
  }
  return state_.cookies.emplace_back(ResponseCookie{std::string(name), {}, std::nullopt});
}

}  // namespace vorel::http
