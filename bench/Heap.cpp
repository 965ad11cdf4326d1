/*
 * Replaces the global `operator new` and `operator delete` to count allocations, and asks the C
 * allocator how much memory is in use.
 */
#include <malloc.h>

#include <new>
#include <vector>

#include "Support.h"

namespace Bench {
namespace {

// Initialised at compile time, because `operator new` may already run while other files set up
// their globals.
constinit std::int64_t allocations = 0;

}  // namespace

std::int64_t allocationCount() { return allocations; }

std::int64_t heapBytes() {
  auto const heap = mallinfo2();
  return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd);
}

// Small freed blocks are merged on the next large allocation.
void settleHeap() {
  std::vector<char> large(4096);
  benchmark::DoNotOptimize(large.data());
}

}  // namespace Bench

[[gnu::noinline]] void* operator new(std::size_t size) {
  ++Bench::allocations;
  // `malloc(0)` may return null, which would look like a failure here.
  if (void* const memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
