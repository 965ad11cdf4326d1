/*
 * Replaces the global `new` and `delete` with forms that count on top of `malloc`. Each `new` ends
 * in `allocate`, which numbers the request and refuses the one whose number is `failAt`; each
 * `delete` ends in `deallocate`, which takes the block off the live counts. `FailingAllocation`
 * sets `failAt` and clears it again.
 */
#include <support/Allocations.h>

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace Testing {
namespace {

constinit Allocations counts;
constinit std::size_t failAt = 0;

void* allocate(std::size_t size) noexcept {
  // A refused request still counts: after 10 requests `FailingAllocation(1)` refuses number 11,
  // and number 12 succeeds. `malloc(0)` may return null, which would look like a failure, so it
  // asks for one byte.
  void* const memory = ++counts.total == failAt ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (memory) {
    ++counts.live;
    counts.liveBytes += malloc_usable_size(memory);
  }
  return memory;
}

void* allocateOrThrow(std::size_t size) {
  if (void* const memory = allocate(size)) return memory;
  throw std::bad_alloc();
}

void deallocate(void* memory) noexcept {
  if (!memory) return;
  --counts.live;
  // The size must be read before `free`, while the block is still valid.
  counts.liveBytes -= malloc_usable_size(memory);
  std::free(memory);
}

}  // namespace

Allocations allocations() noexcept { return counts; }

FailingAllocation::FailingAllocation(std::size_t number) noexcept
    : failing_(counts.total + number) {
  failAt = failing_;
}

FailingAllocation::~FailingAllocation() { failAt = 0; }

}  // namespace Testing

// A sanitizer replaces every form, so none can be left to fall back on another.
void* operator new(std::size_t size) { return Testing::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return Testing::allocateOrThrow(size); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
  return Testing::allocate(size);
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
  return Testing::allocate(size);
}
void operator delete(void* memory) noexcept { Testing::deallocate(memory); }
void operator delete[](void* memory) noexcept { Testing::deallocate(memory); }
void operator delete(void* memory, std::size_t) noexcept { Testing::deallocate(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Testing::deallocate(memory); }
