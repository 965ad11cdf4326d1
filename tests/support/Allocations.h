// Counts the program's allocations, and makes one of them fail. Link `CountingAllocator` for it.
// It is for programs with one thread.
#pragma once

#include <cstddef>

namespace Testing {

struct Allocations {
  /// Since the program began.
  std::size_t total = 0;
  std::size_t live = 0;
  /// As the allocator rounds them.
  std::size_t liveBytes = 0;
};

Allocations allocations() noexcept;

/// Within its scope the allocation of that number, counted from 1, throws `std::bad_alloc`.
class FailingAllocation {
 public:
  explicit FailingAllocation(std::size_t number) noexcept;
  FailingAllocation(FailingAllocation const&) = delete;
  FailingAllocation& operator=(FailingAllocation const&) = delete;
  ~FailingAllocation();

  bool hasFailed() const noexcept { return allocations().total >= failing_; }

 private:
  std::size_t failing_;
};

}  // namespace Testing
