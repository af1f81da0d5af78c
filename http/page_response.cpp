/*
 * Records what a page wants to send in one ResponseState, to be handed over when the page ends.
 * Each recording call passes RequireOpen first, and TakeState closes the object before moving the
 * state out, so a late call throws instead of writing into a moved-from state. Header names,
 * header values, entity tags and content types are checked before they are stored, and a refusal
 * is a HostError that leaves the state as it was. Both cookie calls share one lookup, which adds
 * the cookie when its name is new.
 */
#include "http/page_response.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/ascii_case.h"

namespace vorel::http {
namespace {

// The headers the host writes itself; a page can't add or replace them.
constexpr std::array<std::string_view, 18> kHostHeaders{
    "Allow",
    "Cache-Control",
    "Connection",
    "Content-Encoding",
    "Content-Length",
    "Content-Security-Policy",
    "Content-Type",
    "Date",
    "ETag",
    "Last-Modified",
    "Location",
    "Retry-After",
    "Server",
    "Set-Cookie",
    "Transfer-Encoding",
    "Vary",
    "X-Content-Type-Options",
    "X-Frame-Options",
};

// A token as header names are (RFC 9110 tchar).
bool IsToken(std::string_view text) {
  constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
  // The loop below would accept an empty text, as it has no character to object to.
  if (text.empty()) return false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && kPunctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// No control character but the tab: nothing can end the header early.
bool IsFieldValue(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20; the cast
    // lets UTF-8 text through.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

// Visible ASCII but the double quote (RFC 9110 etagc, without obs-text).
bool IsEntityTag(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    // Bytes from 0x80 up are refused either way: a signed char makes them negative and so below
    // 0x20, an unsigned one puts them above 0x7F.
    if (c <= 0x20 || c >= 0x7F || c == '"') return false;
  }
  return true;
}

}  // namespace

com::HResult PageResponse::QueryInterface(const com::Guid& iid, void** out) {
  if (out != nullptr && iid == IResponseHeaders::kIid) {
    *out = static_cast<IResponseHeaders*>(this);
    // The pointer handed out is a counted reference, which the caller has to release.
    AddRef();
    return com::HResult::kOk;
  }
  return HostObject<IResponse>::QueryInterface(iid, out);
}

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
  // Later calls are ignored without an error. An empty URL counts as a redirect too, since the
  // optional then holds a value.
  if (!state_.redirect) state_.redirect = std::string(url);
}

void PageResponse::SetCookie(std::string_view name, std::string_view key, std::string_view value) {
  RequireOpen();
  ResponseCookie& cookie = FindOrAddCookie(name);
  for (NameValue& existing : cookie.keys) {
    if (EqualsIgnoringCase(existing.name, key)) {
      // Only the value changes: with Name=Kim stored, setting "name" to "Lee" gives Name=Lee, in
      // the old place and the old spelling.
      existing.value = std::string(value);
      return;
    }
  }
  cookie.keys.push_back({std::string(key), std::string(value)});
}

void PageResponse::SetCookieExpires(std::string_view name, const DateTime& when) {
  RequireOpen();
  // For a new name this creates a cookie that has an expiry but no keys yet.
  FindOrAddCookie(name).expires = when;
}

void PageResponse::SetContentType(std::string_view type) {
  RequireOpen();
  for (const std::string_view known : kPageContentTypes) {
    if (EqualsIgnoringCase(type, known)) {
      // Stores the matching constant and not the argument: content_type is a view, and the
      // caller's text may be gone by the time the state is read.
      state_.content_type = known;
      return;
    }
  }
  throw HostError("The host does not send pages of the type " + std::string(type) + ".");
}

void PageResponse::SetEntityTag(std::string_view tag) {
  RequireOpen();
  if (!IsEntityTag(tag)) throw HostError("An entity tag must be visible ASCII without quotes.");
  state_.entity_tag = std::string(tag);
}

void PageResponse::SetCacheControl(std::string_view value) {
  RequireOpen();
  if (!IsFieldValue(value)) throw HostError("A header value must hold no control characters.");
  state_.cache_control = std::string(value);
}

void PageResponse::AddHeader(std::string_view name, std::string_view value) {
  RequireOpen();
  if (!IsToken(name)) throw HostError("A header name must be a token.");
  for (const std::string_view own : kHostHeaders) {
    if (EqualsIgnoringCase(name, own)) {
      throw HostError("The header " + std::string(own) + " is the host's own.");
    }
  }
  if (!IsFieldValue(value)) throw HostError("A header value must hold no control characters.");
  // Nothing is merged or replaced here, so a name added twice is kept twice, in order.
  state_.headers.emplace_back(std::string(name), std::string(value));
}

ResponseState PageResponse::TakeState() {
  Close();
  return std::move(state_);
}

ResponseCookie& PageResponse::FindOrAddCookie(std::string_view name) {
  // The reference returned points into the vector, so it holds only until another cookie is added.
  for (ResponseCookie& cookie : state_.cookies) {
    if (EqualsIgnoringCase(cookie.name, name)) return cookie;
  }
  return state_.cookies.emplace_back(ResponseCookie{std::string(name), {}, std::nullopt});
}

}  // namespace vorel::http
