#include <kel/generic/GenericValue.h>

#include <kel/core/ThreadEnd.h>

#include <array>
#include <utility>

namespace Kel {
namespace {

// A sanitizer must see each object come and go.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReuseBlocks = false;
#elif defined(__has_feature)
constexpr bool kReuseBlocks = !__has_feature(address_sanitizer);
#else
constexpr bool kReuseBlocks = true;
#endif

constexpr std::size_t kBlockSize = sizeof(GenericValue<Name>);

// It has no destructor, so that using it needs no check of whether it has been constructed.
struct SpareBlocks {
  std::array<void*, 4> blocks;
  std::size_t count;
  std::size_t limit;  // 0 until the thread first needs a block, and again once it ends.
  bool isReleaseArranged;
};
[[gnu::tls_model("initial-exec")]] constinit thread_local SpareBlocks spare{};

// Values that the thread's later destructors make come and go one by one.
void releaseSpareBlocks(void* /*unused*/) {
  while (spare.count > 0) ::operator delete(spare.blocks[--spare.count]);
  spare.limit = 0;
}

[[gnu::noinline]] void* newBlock() {
  if (!std::exchange(spare.isReleaseArranged, true)) {
    atThreadEnd(releaseSpareBlocks, nullptr);
    spare.limit = spare.blocks.size();
  }
  return ::operator new(kBlockSize);
}

}  // namespace

void* GenericValueBase::operator new(std::size_t size) {
  if (!kReuseBlocks || size > kBlockSize) return ::operator new(size);
  return spare.count > 0 ? spare.blocks[--spare.count] : newBlock();
}

void GenericValueBase::operator delete(void* memory, std::size_t size) noexcept {
  if (size > kBlockSize || spare.count == spare.limit) return ::operator delete(memory);
  spare.blocks[spare.count++] = memory;
}

KelType* Name::_fwkType() { return ValueType<Name>::instance("Name"); }

template <>
KelType* Builtin<bool>::_fwkType() {
  return ValueType<bool>::instance("bool");
}

template <>
KelType* Builtin<unsigned char>::_fwkType() {
  return ValueType<unsigned char>::instance("unsigned char");
}

template <>
KelType* Builtin<unsigned int>::_fwkType() {
  return ValueType<unsigned int>::instance("unsigned int");
}

template <>
KelType* Builtin<String8>::_fwkType() {
  return ValueType<String8>::instance("String");
}

Ptr<GenericIf> KelType::genericIf(void const* /*value*/, bool /*isConst*/) const {
  GenericIf::throwTypeException(name().str() + " is no value type");
}

}  // namespace Kel
