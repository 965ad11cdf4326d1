// The counted pointer.
#pragma once

#include <kel/core/Exception.h>
#include <kel/core/PtrInterface.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Kel {

/// Holds one reference to a `PtrInterface`, or is null. The count lives in the object, so a `Ptr`
/// can be made from any plain pointer to a living object.
template <class T>
class Ptr {
 public:
  constexpr Ptr() noexcept = default;
  constexpr Ptr(std::nullptr_t) noexcept {}
  Ptr(T* object) noexcept : object_(object) {
    if (object_) object_->referenceInc();
  }
  Ptr(Ptr const& other) noexcept : Ptr(other.object_) {}
  Ptr(Ptr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(Ptr<U> const& other) noexcept : Ptr(other.object_) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(Ptr<U>&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  ~Ptr() {
    if (object_) object_->referenceDec();
  }

  /// The old object is let go last, so that whatever its death sets off sees the new one.
  Ptr& operator=(Ptr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  /// Takes over a reference that the caller holds.
  static Ptr adopt(T* object) noexcept {
    Ptr result;
    result.object_ = object;
    return result;
  }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  template <class U>
  bool operator==(Ptr<U> const& other) const noexcept {
    return object_ == other.get();
  }
  bool operator==(T const* other) const noexcept { return object_ == other; }

 private:
  template <class U>
  friend class Ptr;

  T* object_ = nullptr;
};

/// Makes a counted object. The result holds the only reference to it.
template <class T, class... Args>
Ptr<T> makePtr(Args&&... args) {
  return Ptr<T>::adopt(new T(std::forward<Args>(args)...));
}

/// Null unless the object is a `T`.
template <class T, class U>
Ptr<T> dynamicPtrCast(Ptr<U> const& pointer) {
  return dynamic_cast<T*>(pointer.get());
}

/// Returns its argument, or throws `RangeException` if that is null.
template <class T>
Ptr<T> const& validPtr(Ptr<T> const& pointer) {
  if (!pointer) throwRangeException("null ValidPtr");
  return pointer;
}
template <class T>
Ptr<T> validPtr(Ptr<T>&& pointer) {
  validPtr(pointer);
  return std::move(pointer);
}

}  // namespace Kel
