// The life of one of the host's page objects: COM-style reference counting
// (the object deletes itself when the last reference goes), QueryInterface
// for IUnknown and its own interface, and closing when the page ends, after
// which its page operations throw HostError. The count may change on any
// thread; everything else belongs to the request's thread.
#pragma once

#include "com/unknown.h"
#include "pagehost/page_objects.h"

namespace vorel::http {

template <class Interface>
class HostObject : public Interface {
 public:
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  com::HResult QueryInterface(const com::Guid& iid, void** out) override {
    if (out == nullptr) return com::HResult::kPointer;
    if (iid == com::IUnknown::kIid || iid == Interface::kIid) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return com::HResult::kOk;
    }
    *out = nullptr;
    return com::HResult::kNoInterface;
  }
  std::uint32_t AddRef() override { return refs_.Increment(); }
  std::uint32_t Release() override {
    const std::uint32_t left = refs_.Decrement();
    if (left == 0) delete this;
    return left;
  }

  // The page has ended: later page operations fail.
  void Close() { closed_ = true; }
  bool closed() const { return closed_; }

 protected:
  HostObject() = default;
  virtual ~HostObject() = default;

  // Every page operation starts with this.
  void RequireOpen() const {
    if (closed_) throw HostError("The page has ended; its objects can no longer be used.");
  }

 private:
  com::RefCount refs_;
  bool closed_ = false;
};

// A new host object holding the one reference the caller gets.
template <class T, class... Args>
com::ComPtr<T> MakeHostObject(Args&&... args) {
  return com::ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace vorel::http
