#pragma once

#include <kel/core/Export.h>

#include <cstdint>

namespace Inventory {

/// What one class level has pending in a flow-out. Bit i belongs to the level's i-th logged
/// attribute.
class KEL_EXPORT DirtyBits {
 public:
  std::uint32_t value() const noexcept { return word_; }
  bool bit(unsigned index) const noexcept { return ((word_ >> index) & 1U) != 0; }
  void bitIs(unsigned index, bool dirty) noexcept {
    word_ = dirty ? word_ | (1U << index) : word_ & ~(1U << index);
  }

 private:
  std::uint32_t word_ = 0;
};

}  // namespace Inventory
