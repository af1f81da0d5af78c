#include "base/testing/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int failing = 0;

}  // namespace

namespace vorel::testing {

FailingAllocations::FailingAllocations() { ++failing; }
FailingAllocations::~FailingAllocations() { --failing; }

}  // namespace vorel::testing

// The rest of the library's forms (arrays, nothrow) call these.
void* operator new(std::size_t size) {
  if (failing > 0) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
