// A seam for tests: while a FailingAllocations lives, every operator new on
// its thread throws std::bad_alloc, in the test program and in the modules it
// loads (they take the program's operator new). A test program that uses it
// links failing_allocations.cpp, which replaces the global operator new.
#pragma once

namespace vorel::testing {

class FailingAllocations {
 public:
  FailingAllocations();
  ~FailingAllocations();
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace vorel::testing
