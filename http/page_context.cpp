/*
 * Each getter first checks that the context is open, then wraps the object's pointer in a new
 * reference of its interface type.
 */
#include "http/page_context.h"

namespace vorel::http {

PageContext::PageContext(com::ComPtr<PageRequest> request, com::ComPtr<PageResponse> response)
    : request_(std::move(request)),
      response_(std::move(response)),
      server_(MakeHostObject<PageServer>()),
      session_(MakeHostObject<PageSession>()) {}

com::ComPtr<IRequest> PageContext::Request() {
  RequireOpen();
  return com::ComPtr<IRequest>(request_.get());
}

com::ComPtr<IResponse> PageContext::Response() {
  RequireOpen();
  return com::ComPtr<IResponse>(response_.get());
}

com::ComPtr<IServer> PageContext::Server() {
  RequireOpen();
  return com::ComPtr<IServer>(server_.get());
}

com::ComPtr<ISession> PageContext::Session() {
  RequireOpen();
  return com::ComPtr<ISession>(session_.get());
}

void PageContext::EndPage() {
  // Request and response are shared with whoever passed them in, so closing them here also stops
  // use through references kept elsewhere.
  Close();
  request_->Close();
  response_->Close();
  server_->Close();
  session_->Close();
}

}  // namespace vorel::http
