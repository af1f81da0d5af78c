// Page objects for tests: a scripting context whose request answers from
// maps and whose response records what a page wrote, the cookies it set and
// its redirect. Counts references so tests can see what a component holds.
// Header-only; single-threaded, like the page objects it stands in for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "pagehost/page_objects.h"

namespace vorel::testing {

// Reference counting for a fake that lives on the test's stack: it never
// deletes itself, and the test reads `refs` to see who holds it.
template <class Interface>
class StackObject : public Interface {
 public:
  com::HResult QueryInterface(const com::Guid& iid, void** out) override {
    if (iid == com::IUnknown::kIid || iid == Interface::kIid) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return com::HResult::kOk;
    }
    *out = nullptr;
    return com::HResult::kNoInterface;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  std::uint32_t refs = 0;
};

class FakeRequest : public StackObject<IRequest> {
 public:
  // Keys are stored case-folded; set them through these.
  void SetQuery(std::string_view name, std::string_view value) {
    query_[FoldedAsciiCase(name)] = std::string(value);
  }
  void SetForm(std::string_view name, std::string_view value) {
    form_[FoldedAsciiCase(name)] = std::string(value);
  }
  void SetCookie(std::string_view name, std::string_view key, std::string_view value) {
    cookies_[FoldedAsciiCase(name) + "\n" + FoldedAsciiCase(key)] = std::string(value);
  }
  void SetServerVariable(std::string_view name, std::string_view value) {
    server_variables_[FoldedAsciiCase(name)] = std::string(value);
  }

  Value QueryString(std::string_view name) override { return Find(query_, FoldedAsciiCase(name)); }
  Value Form(std::string_view name) override { return Find(form_, FoldedAsciiCase(name)); }
  Value Cookies(std::string_view name, std::string_view key) override {
    return Find(cookies_, FoldedAsciiCase(name) + "\n" + FoldedAsciiCase(key));
  }
  Value ServerVariables(std::string_view name) override {
    return Find(server_variables_, FoldedAsciiCase(name));
  }

 private:
  static Value Find(const std::map<std::string, std::string>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value() : Value(it->second);
  }
  std::map<std::string, std::string> query_, form_, cookies_, server_variables_;
};

class FakeResponse : public StackObject<IResponse> {
 public:
  void Write(std::string_view text) override {
    body += text;
    writes.emplace_back(text);
  }
  void WriteShared(std::shared_ptr<const std::string> text) override {
    body += *text;
    writes.push_back(*text);
    shared_writes.push_back(std::move(text));
  }
  void Redirect(std::string_view url) override { redirect = std::string(url); }
  void SetCookie(std::string_view name, std::string_view key, std::string_view value) override {
    cookie_keys.push_back(std::string(name) + "(" + std::string(key) + ")=" + std::string(value));
  }
  void SetCookieExpires(std::string_view name, const DateTime& when) override {
    cookie_expires[std::string(name)] = when;
  }

  std::string body;
  std::vector<std::string> writes;
  std::vector<std::shared_ptr<const std::string>> shared_writes;  // the texts given by reference
  std::string redirect;
  std::vector<std::string> cookie_keys;  // "talven(Name)=value", in the order set
  std::map<std::string, DateTime> cookie_expires;
};

class FakeServer : public StackObject<IServer> {};
class FakeSession : public StackObject<ISession> {};

class FakeContext : public StackObject<IScriptingContext> {
 public:
  com::ComPtr<IRequest> Request() override { return com::ComPtr<IRequest>(&request); }
  com::ComPtr<IResponse> Response() override { return com::ComPtr<IResponse>(&response); }
  com::ComPtr<IServer> Server() override { return com::ComPtr<IServer>(&server); }
  com::ComPtr<ISession> Session() override { return com::ComPtr<ISession>(&session); }

  FakeRequest request;
  FakeResponse response;
  FakeServer server;
  FakeSession session;
};

}  // namespace vorel::testing
