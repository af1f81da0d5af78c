// The scripting context of one page and the two objects it offers that the
// board only holds (Server and Session, empty). The context hands out new
// references to the page's four objects; EndPage closes all five. Made by
// the request handler; used on the request's thread.
#pragma once

#include "http/host_object.h"
#include "http/page_request.h"
#include "http/page_response.h"

namespace vorel::http {

class PageServer final : public HostObject<IServer> {};
class PageSession final : public HostObject<ISession> {};

class PageContext final : public HostObject<IScriptingContext> {
 public:
  PageContext(com::ComPtr<PageRequest> request, com::ComPtr<PageResponse> response);

  com::ComPtr<IRequest> Request() override;
  com::ComPtr<IResponse> Response() override;
  com::ComPtr<IServer> Server() override;
  com::ComPtr<ISession> Session() override;

  // The page has ended: the context and its four objects refuse further use.
  void EndPage();

 private:
  // Constant after construction.
  const com::ComPtr<PageRequest> request_;
  const com::ComPtr<PageResponse> response_;
  const com::ComPtr<PageServer> server_;
  const com::ComPtr<PageSession> session_;
};

}  // namespace vorel::http
