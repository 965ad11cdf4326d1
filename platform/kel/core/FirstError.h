#pragma once

#include <exception>
#include <utility>

namespace Kel {

/// For work of several steps that must all be taken, as when one record ends several collections:
/// each step is taken whatever an earlier one threw, and the first exception is thrown at the end.
class FirstError {
 public:
  template <class Step>
  void take(Step const& step) noexcept {
    try {
      step();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
    }
  }

  /// Throws the first exception that a step threw, if any.
  void rethrow() {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  std::exception_ptr error_;
};

}  // namespace Kel
