// The page host's objects as a component sees them: the scripting context of
// one page, and through it the page's Request, Response, Server and Session.
// The host makes one set per request; they are used by that request's thread
// only and stay valid while anyone holds a reference. Failures of these
// calls throw (HostError); they are the host's own, not the caller's.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "com/unknown.h"
#include "base/value.h"

namespace vorel {

// A host object was used in a way it can't serve (e.g. after the page ended).
class [[gnu::visibility("default")]] HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IRequest : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
  // Each lookup ignores case; a missing item reads as the empty value.
  // Values are decoded text (UTF-8).
  virtual Value QueryString(std::string_view name) = 0;
  virtual Value Form(std::string_view name) = 0;
  // One key of a cookie with keys: Request.Cookies(name)(key).
  virtual Value Cookies(std::string_view name, std::string_view key) = 0;
  // What the host knows of the request beyond its fields: REMOTE_ADDR (the
  // client's address), REQUEST_METHOD, and HTTP_HOST, HTTP_ORIGIN,
  // HTTP_REFERER, HTTP_USER_AGENT (those headers as sent).
  virtual Value ServerVariables(std::string_view name) = 0;

 protected:
  ~IRequest() = default;
};

class IResponse : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
  // Appends to the buffered body, unchanged; nothing goes out before the page ends.
  virtual void Write(std::string_view text) = 0;
  // Appends text that neither side changes again, by reference: the host
  // keeps `text` until the body is sent instead of copying it.
  virtual void WriteShared(std::shared_ptr<const std::string> text) = 0;
  // Sends the browser to `url` when the page ends; the written body is dropped.
  virtual void Redirect(std::string_view url) = 0;
  // Response.Cookies(name)(key) = value: keys keep the order they were first set in.
  virtual void SetCookie(std::string_view name, std::string_view key, std::string_view value) = 0;
  // Response.Cookies(name).Expires = when (local time of the server).
  virtual void SetCookieExpires(std::string_view name, const DateTime& when) = 0;

 protected:
  ~IResponse() = default;
};

// More of the Response object, asked for with QueryInterface (an older host
// has none, and a page then simply sends no validator): what the page tells
// the host about its bytes and how they may be kept, and further headers.
class IResponseHeaders : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x06}};
  // The validator of the body the page writes: an opaque tag of visible
  // ASCII without quotes or blanks, the same tag only ever for the same
  // bytes. The host sends it as the ETag (one per content coding) and
  // answers a GET or HEAD whose If-None-Match names it with 304.
  virtual void SetEntityTag(std::string_view tag) = 0;
  // Response.ContentType, with its charset ("application/atom+xml;
  // charset=utf-8"); the host refuses (HostError) a type it does not send.
  virtual void SetContentType(std::string_view type) = 0;
  // Response.CacheControl: the Cache-Control header's value.
  virtual void SetCacheControl(std::string_view value) = 0;
  // Response.AddHeader: one more header sent with the page. The host refuses
  // (HostError) a name that is not a token or that the host writes itself,
  // and a value holding control characters.
  virtual void AddHeader(std::string_view name, std::string_view value) = 0;

 protected:
  ~IResponseHeaders() = default;
};

// Held by components for their page; no operation of ours uses them.
class IServer : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x03}};

 protected:
  ~IServer() = default;
};

class ISession : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x04}};

 protected:
  ~ISession() = default;
};

class IScriptingContext : public com::IUnknown {
 public:
  static constexpr com::Guid kIid{0x7A1E0001, 0x0000, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x05}};
  // Each returns a new counted reference to the page's object.
  virtual com::ComPtr<IRequest> Request() = 0;
  virtual com::ComPtr<IResponse> Response() = 0;
  virtual com::ComPtr<IServer> Server() = 0;
  virtual com::ComPtr<ISession> Session() = 0;

 protected:
  ~IScriptingContext() = default;
};

}  // namespace vorel
