// The root interface of the COM-style layer: reference counting and
// interface queries. Every interface declares its identifier as kIid.
// ComPtr holds one counted reference and lets go of it when it goes.
// An object's count may be changed from any thread; its other members are
// used by the thread that made it.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "com/guid.h"
#include "com/result.h"

namespace vorel::com {

class IUnknown {
 public:
  static constexpr Guid kIid{
      0x7A1E0000, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

  // On success *out holds a counted reference to the asked interface.
  virtual HResult QueryInterface(const Guid& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

// A counted reference to an interface T.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference on p.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Adopts a reference the caller already owns.
  static ComPtr Adopt(T* p) {
    ComPtr out;
    out.p_ = p;
    return out;
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For calls that hand out a reference through an out-parameter.
  void** PutVoid() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  T* Detach() { return std::exchange(p_, nullptr); }

  // Asks the object for interface U; empty when it has none.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(U::kIid, out.PutVoid());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Reference count for an object implementing interfaces; the object deletes
// itself when the count reaches zero.
class RefCount {
 public:
  std::uint32_t Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  std::uint32_t Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  std::uint32_t Value() const { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint32_t> count_{0};
};

}  // namespace vorel::com
