// Result codes of the COM-style layer: every call across an interface of
// that layer answers with one of these; nothing is thrown across it.
#pragma once

#include <cstdint>

namespace vorel::com {

enum class HResult : std::int32_t {
  kOk = 0,
  kFalse = 1,
  kNotImplemented = static_cast<std::int32_t>(0x80004001),
  kNoInterface = static_cast<std::int32_t>(0x80004002),
  kPointer = static_cast<std::int32_t>(0x80004003),
  kFail = static_cast<std::int32_t>(0x80004005),
  kUnexpected = static_cast<std::int32_t>(0x8000FFFF),
  kOutOfMemory = static_cast<std::int32_t>(0x8007000E),
  kAccessDenied = static_cast<std::int32_t>(0x80070005),  // refused to this caller
  kNotFound = static_cast<std::int32_t>(0x80070002),      // nothing there by that name
  kInvalidArg = static_cast<std::int32_t>(0x80070057),
  kDiskFull = static_cast<std::int32_t>(0x80070070),        // no room to store; try again later
  kRetry = static_cast<std::int32_t>(0x800704D5),           // not possible now; try again later
  kRetryLater = static_cast<std::int32_t>(0x8001010A),      // called too often; try again later
  kUnknownName = static_cast<std::int32_t>(0x80020006),     // no member of that name
  kMemberNotFound = static_cast<std::int32_t>(0x80020003),  // no member with that id
  kBadParamCount = static_cast<std::int32_t>(0x8002000E),
  kTypeMismatch = static_cast<std::int32_t>(0x80020005),
  kException = static_cast<std::int32_t>(0x80020009),  // the member failed; see ExcepInfo
  kNoAggregation = static_cast<std::int32_t>(0x80040110),
  kClassNotAvailable = static_cast<std::int32_t>(0x80040111),
  kClassNotRegistered = static_cast<std::int32_t>(0x80040154),
  kRegistryFailed = static_cast<std::int32_t>(0x80040200),
};

constexpr bool Succeeded(HResult hr) { return static_cast<std::int32_t>(hr) >= 0; }
constexpr bool Failed(HResult hr) { return static_cast<std::int32_t>(hr) < 0; }

}  // namespace vorel::com
