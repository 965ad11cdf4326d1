#pragma once

#include <utility>

namespace Kel {

/// Gives a variable a value for the length of a scope, and then its old one back.
template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) noexcept
      : variable_(variable), old_(std::exchange(variable, std::move(value))) {}
  ScopedValue(ScopedValue const&) = delete;
  ScopedValue& operator=(ScopedValue const&) = delete;
  ~ScopedValue() { variable_ = std::move(old_); }

 private:
  T& variable_;
  T old_;
};

}  // namespace Kel
