/*
 * Gives a page script late-bound access to one board object: names are resolved to ids, and an id
 * is then dispatched to the matching page method. A script first passes its scripting context in,
 * which fills the page pointers that the page methods work through, and a later call empties them
 * again. Exceptions raised while binding or unbinding go through RunTranslatingFailures, which
 * yields the HResult handed back. The object's lifetime follows its reference count, and
 * module_state hears of its creation and its end.
 */
#include "component/book.h"

#include <initializer_list>
#include <span>

#include "component/book_settings.h"
#include "component/failure_translation.h"
#include "component/module_state.h"
#include "base/ascii_case.h"
#include "pagehost/page_errors.h"

namespace vorel::component {
namespace {

// Only builds the failure, so the caller has to throw it. The first text is the general message,
// the second names the broken call order.
PageFailure NotBound() {
  return PageFailure("The board's component is not bound to a page.",
                     "page method called outside OnStartPage/OnEndPage");
}

}  // namespace

Book::Book() { module_state::ObjectMade(); }

Book::~Book() { module_state::ObjectGone(); }

// One pointer answers all five ids, since IBook3 is the only direct base. The caller owns the
// reference added here, and an unknown id leaves `*out` null.
com::HResult Book::QueryInterface(const com::Guid& iid, void** out) {
  if (out == nullptr) return com::HResult::kPointer;
  if (iid == com::IUnknown::kIid || iid == com::IDispatch::kIid || iid == IBook::kIid ||
      iid == IBook2::kIid || iid == IBook3::kIid) {
    *out = static_cast<IBook3*>(this);
    AddRef();
    return com::HResult::kOk;
  }
  *out = nullptr;
  return com::HResult::kNoInterface;
}

std::uint32_t Book::AddRef() { return refs_.Increment(); }

std::uint32_t Book::Release() {
  // The count is kept in a local because no member may be read once the object has deleted itself.
  const std::uint32_t left = refs_.Decrement();
  if (left == 0) delete this;
  return left;
}

// An unknown name doesn't end the lookup: with two names of which the second is unknown, the first
// still gets its id, the second gets kUnknown and the call returns kUnknownName. Case is ignored,
// and surplus slots in `ids` stay untouched.
com::HResult Book::GetIDsOfNames(std::span<const std::string_view> names,
                                 std::span<com::DispId> ids) {
  if (ids.size() < names.size()) return com::HResult::kInvalidArg;
  com::HResult result = com::HResult::kOk;
  for (std::size_t i = 0; i < names.size(); ++i) {
    ids[i] = com::DispId::kUnknown;
    for (const auto& members : {std::span<const BookMemberName>(kBookMembers),
                                std::span<const BookMemberName>(kBook2Members),
                                std::span<const BookMemberName>(kBook3Members)}) {
      for (const BookMemberName& member : members) {
        if (EqualsIgnoringCase(names[i], member.name)) {
          ids[i] = static_cast<com::DispId>(member.id);
        }
      }
    }
    if (ids[i] == com::DispId::kUnknown) result = com::HResult::kUnknownName;
  }
  return result;
}

com::HResult Book::Invoke(com::DispId id, com::InvokeKind kind, std::span<com::Variant> args,
                          com::Variant* result, com::ExcepInfo* excep) {
  if (kind != com::InvokeKind::kMethod) return com::HResult::kMemberNotFound;
  // Cleared up front because no page method returns a value.
  if (result != nullptr) *result = com::Variant();
  const auto member = static_cast<BookMember>(id);
  const std::size_t wanted = member == BookMember::kOnStartPage ? 1 : 0;
  // Ids are checked before the argument count, so an unknown id gives kMemberNotFound whatever
  // arguments came with it.
  switch (member) {
    case BookMember::kSavetodb:
    case BookMember::kOnStartPage:
    case BookMember::kBook:
    case BookMember::kInto:
    case BookMember::kOnEndPage:
    case BookMember::kFeed:
    case BookMember::kHealthz:
    case BookMember::kThread:
    case BookMember::kSearch:
    case BookMember::kOpensearch:
      break;
    default:
      return com::HResult::kMemberNotFound;
  }
  // Guarantees that `args[0]` exists for OnStartPage below; every other member takes no arguments.
  if (args.size() != wanted) return com::HResult::kBadParamCount;
  switch (member) {
    case BookMember::kSavetodb:
      return Savetodb(excep);
    case BookMember::kOnStartPage:
      return OnStartPage(args[0], excep);
    case BookMember::kBook:
      return book(excep);
    case BookMember::kInto:
      return into(excep);
    case BookMember::kOnEndPage:
      return OnEndPage(excep);
    case BookMember::kFeed:
      return feed(excep);
    case BookMember::kHealthz:
      return healthz(excep);
    case BookMember::kThread:
      return thread(excep);
    case BookMember::kSearch:
      return search(excep);
    case BookMember::kOpensearch:
      return opensearch(excep);
  }
  return com::HResult::kMemberNotFound;
}

com::HResult Book::OnStartPage(com::Variant& PassedScriptingContext, com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        com::ComPtr<com::IUnknown> passed = PassedScriptingContext.Object();
        com::ComPtr<IScriptingContext> context = passed.As<IScriptingContext>();
        // Thrown before any member is assigned, so a wrong object leaves an earlier binding as it
        // was.
        if (!context) throw HostError("the page's scripting context was not passed");
        PageContext = context;
        PageRequest = PageContext->Request();
        PageResponse = PageContext->Response();
        PageServer = PageContext->Server();
        PageSession = PageContext->Session();
        ConnectString = ConnectStringSetting();
      },
      excep);
}

// ConnectString is kept; only the references to the page's objects are dropped.
com::HResult Book::OnEndPage(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        PageContext.Reset();
        PageRequest.Reset();
        PageResponse.Reset();
        PageServer.Reset();
        PageSession.Reset();
      },
      excep);
}

// The reference is borrowed from PageRequest and must not be used after OnEndPage.
IRequest& Book::BoundRequest() {
  if (!PageRequest) throw NotBound();
  return *PageRequest;
}

IResponse& Book::BoundResponse() {
  if (!PageResponse) throw NotBound();
  return *PageResponse;
}

}  // namespace vorel::component
