// The class "book": one object per page request, made by the class factory,
// bound to its page by OnStartPage, asked for one page method, let go of its
// page by OnEndPage and released. It holds counted references to the page's
// objects and the connection string, nothing else; objects share nothing.
// Used only by the thread that made it (apartment threading); the reference
// count alone may be touched from anywhere.
#pragma once

#include <cstdint>
#include <string>

#include "component/book_interface.h"
#include "pagehost/page_objects.h"

namespace vorel::component {

class Book final : public IBook3 {
 public:
  Book();
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  // IUnknown
  com::HResult QueryInterface(const com::Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  // IDispatch
  com::HResult GetIDsOfNames(std::span<const std::string_view> names,
                             std::span<com::DispId> ids) override;
  com::HResult Invoke(com::DispId id, com::InvokeKind kind, std::span<com::Variant> args,
                      com::Variant* result, com::ExcepInfo* excep) override;

  // _book, in interface order
  com::HResult Savetodb(com::ExcepInfo* excep) override;
  com::HResult OnStartPage(com::Variant& PassedScriptingContext, com::ExcepInfo* excep) override;
  com::HResult book(com::ExcepInfo* excep) override;
  com::HResult into(com::ExcepInfo* excep) override;
  com::HResult OnEndPage(com::ExcepInfo* excep) override;

  // _book2
  com::HResult feed(com::ExcepInfo* excep) override;
  com::HResult healthz(com::ExcepInfo* excep) override;

  // _book3
  com::HResult thread(com::ExcepInfo* excep) override;
  com::HResult search(com::ExcepInfo* excep) override;
  com::HResult opensearch(com::ExcepInfo* excep) override;

 private:
  ~Book();

  // The board head's pop-up script, and the head itself (written in one piece).
  std::string Makescript(std::int64_t nextrecord);
  void Writehead(std::int64_t nextrecord);

  // REQUIRES: bound to a page; otherwise throws.
  IRequest& BoundRequest();
  IResponse& BoundResponse();

  com::RefCount refs_;

  // Empty until OnStartPage, emptied again by OnEndPage.
  com::ComPtr<IScriptingContext> PageContext;
  com::ComPtr<IRequest> PageRequest;
  com::ComPtr<IResponse> PageResponse;
  com::ComPtr<IServer> PageServer;
  com::ComPtr<ISession> PageSession;
  std::string ConnectString;
};

}  // namespace vorel::component
