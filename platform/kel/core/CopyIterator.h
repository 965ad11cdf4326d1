#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Kel {

/// Walks a copy of a short sequence, which may therefore change meanwhile.
template <class T>
class CopyIterator {
 public:
  explicit CopyIterator(std::vector<T> items) noexcept : items_(std::move(items)) {}

  /// False at the end.
  explicit operator bool() const noexcept { return position_ < items_.size(); }
  /// Each throws `std::out_of_range` at the end.
  T const& operator*() const { return items_.at(position_); }
  T const& operator->() const { return **this; }
  void operator++() noexcept { ++position_; }

 private:
  std::vector<T> items_;
  std::size_t position_ = 0;
};

}  // namespace Kel
