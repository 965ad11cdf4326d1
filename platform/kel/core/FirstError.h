#pragma once

#include <exception>
#include <new>
#include <utility>

namespace Kel {

/// For work of several steps that must all be taken, as when one record ends several collections:
/// each step is taken whatever an earlier one threw, and the first exception is thrown at the end.
/// A lack of memory goes before any other: it says that the work may be incomplete.
class FirstError {
 public:
  template <class Step>
  void take(Step const& step) noexcept {
    try {
      step();
    } catch (std::bad_alloc const&) {
      if (!lacksMemory_) error_ = std::current_exception();
      lacksMemory_ = true;
    } catch (...) {
      if (!error_) error_ = std::current_exception();
    }
  }

  /// Throws the first exception that a step threw, or the first `std::bad_alloc`, if any.
  void rethrow() {
    lacksMemory_ = false;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

 private:
  std::exception_ptr error_;
  bool lacksMemory_ = false;
};

}  // namespace Kel
