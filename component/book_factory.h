// The class factory of "book": makes Book objects and counts its locks
// toward whether the module may be unloaded. One static instance per
// module; its reference count is the module's own business.
#pragma once

#include "com/class_factory.h"

namespace vorel::component {

class BookFactory final : public com::IClassFactory {
 public:
  com::HResult QueryInterface(const com::Guid& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  com::HResult CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out) override;
  com::HResult LockServer(bool lock) override;
};

BookFactory& TheBookFactory();

}  // namespace vorel::component
