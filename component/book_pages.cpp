// The page methods of the class: each reads its request, writes its page.
#include "component/book.h"
#include "component/failure_translation.h"
#include "host/page_errors.h"

namespace vorel::component {
namespace {

PageFailure NotBuilt(const char* method) {
  return PageFailure("This page of the board is not available yet.",
                     std::string(method) + " is not built yet");
}

}  // namespace

com::HResult Book::Savetodb(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        BoundRequest();
        BoundResponse();
        throw NotBuilt("Savetodb");
      },
      excep);
}

com::HResult Book::book(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        BoundRequest();
        throw NotBuilt("book");
      },
      excep);
}

com::HResult Book::into(com::ExcepInfo* excep) {
  return RunTranslatingFailures(
      [&] {
        BoundRequest();
        throw NotBuilt("into");
      },
      excep);
}

std::string Book::Makescript(std::int64_t) { return {}; }

void Book::Writehead(std::int64_t nextrecord) { BoundResponse().Write(Makescript(nextrecord)); }

}  // namespace vorel::component
