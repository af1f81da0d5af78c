// The Response object of one page, fully buffered: the body (shared texts
// held by reference, not copied), the redirect, the cookies, the validator
// and further headers are only recorded here, and the host sends them when the page ends, so a
// cookie set or a redirect issued after text was written still takes effect. Made by the request
// handler; used on the request's thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/body_chunks.h"
#include "http/host_object.h"
#include "http/reply.h"
#include "http/request_decoding.h"

namespace vorel::http {

// One cookie the page set: its keys in the order first set, and its expiry
// in the server's local time when the page gave one.
struct ResponseCookie {
  std::string name;
  NameValues keys;
  std::optional<DateTime> expires;
};

// Everything a page handed to its response.
struct ResponseState {
  BodyChunks body;
  std::optional<std::string> redirect;
  std::vector<ResponseCookie> cookies;
  std::string_view content_type = kHtmlContentType;  // one of kPageContentTypes
  std::string entity_tag;                            // unquoted; empty when the page set none
  std::string cache_control;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Also answers QueryInterface for IResponseHeaders.
class PageResponse final : public HostObject<IResponse>, public IResponseHeaders {
 public:
  com::HResult QueryInterface(const com::Guid& iid, void** out) override;
  std::uint32_t AddRef() override { return HostObject<IResponse>::AddRef(); }
  std::uint32_t Release() override { return HostObject<IResponse>::Release(); }

  void Write(std::string_view text) override;
  void WriteShared(std::shared_ptr<const std::string> text) override;
  // The first redirect of a page stands: the platform ended the page there.
  void Redirect(std::string_view url) override;
  // Cookie names and keys match without regard to case; setting a key again
  // replaces its value in place.
  void SetCookie(std::string_view name, std::string_view key, std::string_view value) override;
  void SetCookieExpires(std::string_view name, const DateTime& when) override;
  // IResponseHeaders; the last tag, type and cache control set stand.
  void SetContentType(std::string_view type) override;
  void SetEntityTag(std::string_view tag) override;
  void SetCacheControl(std::string_view value) override;
  void AddHeader(std::string_view name, std::string_view value) override;

  const ResponseState& state() const { return state_; }
  // For the host when the page has ended: closes the response and hands over what it holds.
  ResponseState TakeState();

 private:
  ResponseCookie& FindOrAddCookie(std::string_view name);

  ResponseState state_;
};

}  // namespace vorel::http
