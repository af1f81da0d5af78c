#include "component/book_factory.h"

#include <new>

#include "component/book.h"
#include "component/module_state.h"

namespace vorel::component {

com::HResult BookFactory::QueryInterface(const com::Guid& iid, void** out) {
  if (out == nullptr) return com::HResult::kPointer;
  if (iid == com::IUnknown::kIid || iid == com::IClassFactory::kIid) {
    *out = static_cast<com::IClassFactory*>(this);
    AddRef();
    return com::HResult::kOk;
  }
  *out = nullptr;
  return com::HResult::kNoInterface;
}

// The factory lives as long as the module; references to it don't keep the
// module loaded (LockServer does).
std::uint32_t BookFactory::AddRef() { return 2; }
std::uint32_t BookFactory::Release() { return 1; }

com::HResult BookFactory::CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out) {
  if (out == nullptr) return com::HResult::kPointer;
  *out = nullptr;
  if (outer != nullptr) return com::HResult::kNoAggregation;
  Book* made = new (std::nothrow) Book();
  if (made == nullptr) return com::HResult::kOutOfMemory;
  made->AddRef();
  const com::HResult hr = made->QueryInterface(iid, out);
  made->Release();  // the object goes here when it lacks `iid`
  return hr;
}

com::HResult BookFactory::LockServer(bool lock) {
  if (lock) {
    module_state::Lock();
  } else {
    module_state::Unlock();
  }
  return com::HResult::kOk;
}

BookFactory& TheBookFactory() {
  static BookFactory factory;
  return factory;
}

}  // namespace vorel::component
