// Runs the body of one of the module's plain C entry points so that no
// exception leaves it: the host calling in expects a result code, and an
// exception crossing a C function would end the host. Header-only; any
// thread.
#pragma once

#include <cstdint>
#include <new>

#include "com/result.h"

namespace vorel::component {

// `body()` returns an HResult. Running out of memory answers kOutOfMemory,
// any other exception `failure`.
template <typename Body>
std::int32_t GuardedExport(com::HResult failure, Body&& body) noexcept {
  com::HResult result = failure;
  try {
    result = body();
  } catch (const std::bad_alloc&) {
    result = com::HResult::kOutOfMemory;
  } catch (...) {
    result = failure;
  }
  return static_cast<std::int32_t>(result);
}

}  // namespace vorel::component
