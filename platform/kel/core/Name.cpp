#include <kel/core/Name.h>

#include <kel/core/Exception.h>

#include <limits>
#include <new>
#include <ostream>

namespace Kel {
namespace {

// FNV-1a leaves the last characters almost entirely in the low bits, and buckets are chosen by the
// high ones. The final multiplication carries every bit to the top.
std::uint32_t hashOf(std::string_view text) noexcept {
  constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325;
  constexpr std::uint64_t kFnvPrime = 0x100000001b3;
  constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15;

  std::uint64_t hash = kFnvOffset;
  for (char const character : text) {
    hash = (hash ^ static_cast<unsigned char>(character)) * kFnvPrime;
  }
  return static_cast<std::uint32_t>(((hash ^ (hash >> 32)) * kGoldenRatio) >> 32);
}

}  // namespace

SharedString::SharedString(std::string_view text) {
  if (text.empty()) return;
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throwRangeException("string of 4 GiB or more");
  }
  void* const memory = ::operator new(sizeof(Data) + text.size());
  data_ = new (memory) Data{{1}, hashOf(text), static_cast<std::uint32_t>(text.size())};
  text.copy(data_->characters(), text.size());
}

void SharedString::release(Data* data) noexcept {
  // A sole holder races with nobody, and is spared the locked instruction.
  if (data->count.load(std::memory_order_acquire) == 1 ||
      data->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    ::operator delete(data);
  }
}

std::ostream& operator<<(std::ostream& stream, SharedString const& text) {
  return stream << text.view();
}

}  // namespace Kel
