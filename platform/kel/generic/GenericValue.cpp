#include <kel/generic/GenericValue.h>

#include <kel/core/ThreadEnd.h>

#include <array>
#include <type_traits>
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

namespace {

// As the type is written. The instantiations below are the types that have one.
template <class T>
constexpr char const* builtinName() {
  if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, signed char>) {
    return "signed char";
  } else if constexpr (std::is_same_v<T, unsigned char>) {
    return "unsigned char";
  } else if constexpr (std::is_same_v<T, short>) {
    return "short";
  } else if constexpr (std::is_same_v<T, unsigned short>) {
    return "unsigned short";
  } else if constexpr (std::is_same_v<T, int>) {
    return "int";
  } else if constexpr (std::is_same_v<T, unsigned int>) {
    return "unsigned int";
  } else if constexpr (std::is_same_v<T, long>) {
    return "long";
  } else if constexpr (std::is_same_v<T, unsigned long>) {
    return "unsigned long";
  } else if constexpr (std::is_same_v<T, long long>) {
    return "long long";
  } else if constexpr (std::is_same_v<T, unsigned long long>) {
    return "unsigned long long";
  } else {
    static_assert(std::is_same_v<T, String8>);
    return "String";
  }
}

}  // namespace

template <class T>
KelType* Builtin<T>::_fwkType() {
  return ValueType<T>::instance(builtinName<T>());
}

template struct Builtin<bool>;
template struct Builtin<signed char>;
template struct Builtin<unsigned char>;
template struct Builtin<short>;
template struct Builtin<unsigned short>;
template struct Builtin<int>;
template struct Builtin<unsigned int>;
template struct Builtin<long>;
template struct Builtin<unsigned long>;
template struct Builtin<long long>;
template struct Builtin<unsigned long long>;
template struct Builtin<String8>;

Ptr<GenericIf> KelType::genericIf(void const* /*value*/, bool /*isConst*/) const {
  GenericIf::throwTypeException(name().str() + " is no value type");
}

}  // namespace Kel
