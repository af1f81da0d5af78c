// Late binding: a caller asks an object for the dispatch identifiers of
// member names and invokes members by identifier with a list of arguments,
// as a page script does. An argument is a value, an object, or a reference
// to another argument (passed by reference, in and out). A member that fails
// answers HResult::kException and describes the failure in ExcepInfo.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "com/unknown.h"
#include "base/value.h"

namespace vorel::com {

enum class DispId : std::int32_t { kUnknown = -1 };

enum class InvokeKind { kMethod, kPropertyGet, kPropertyPut };

// One argument of an invocation.
class Variant {
 public:
  Variant() = default;
  Variant(vorel::Value value) : data_(std::move(value)) {}
  Variant(ComPtr<IUnknown> object) : data_(std::move(object)) {}
  // A reference to another argument, which the member may read and replace.
  static Variant ByRef(Variant* target) {
    Variant v;
    v.data_ = target;
    return v;
  }

  bool is_by_ref() const { return std::holds_alternative<Variant*>(data_); }
  // The argument itself, through a reference if it is one.
  const Variant& Target() const { return is_by_ref() ? *std::get<Variant*>(data_) : *this; }
  Variant& Target() { return is_by_ref() ? *std::get<Variant*>(data_) : *this; }
  // The object argument, or empty when it is not an object.
  ComPtr<IUnknown> Object() const {
    const Variant& t = Target();
    if (auto* p = std::get_if<ComPtr<IUnknown>>(&t.data_)) return *p;
    return {};
  }
  // The value argument; empty when it is not a value.
  vorel::Value ValueOrEmpty() const {
    const Variant& t = Target();
    if (auto* p = std::get_if<vorel::Value>(&t.data_)) return *p;
    return {};
  }

 private:
  std::variant<vorel::Value, ComPtr<IUnknown>, Variant*> data_;
};

// How a member failed.
struct ExcepInfo {
  // kInvalidArg: the request carried bad input; kAccessDenied: the caller
  // is refused; kRetryLater: the caller asked too often; kDiskFull: no room
  // to store; anything else: a failure.
  HResult scode = HResult::kFail;
  std::string source;                    // who failed, e.g. "vorel.book"
  std::string description;               // for the person who sent the request; no internals
  std::string detail;                    // for the operator's log only
  std::int64_t retry_after_seconds = 0;  // kRetryLater: when to try again
};

class IDispatch : public IUnknown {
 public:
  static constexpr Guid kIid{
      0x7A1E0000, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

  // Names match without regard to case. An unknown name gives kUnknownName
  // and DispId::kUnknown in its place.
  virtual HResult GetIDsOfNames(std::span<const std::string_view> names, std::span<DispId> ids) = 0;
  // Unknown ids give kMemberNotFound; a wrong number of arguments
  // kBadParamCount. `result` and `excep` may be null.
  virtual HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result,
                         ExcepInfo* excep) = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace vorel::com
