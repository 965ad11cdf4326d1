// Values as generic interfaces: keys, arguments and results.
#pragma once

#include <kel/generic/GenericIf.h>

namespace Kel {

/// The part of `GenericValue` that needs no type.
class KEL_EXPORT GenericValueBase : public GenericIf {
 public:
  /// Nearly every value is dropped before the next is made, so each thread reuses a few blocks.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory, std::size_t size) noexcept;

  KelType* genericIfType() const final { return type_; }

 protected:
  GenericValueBase(KelType* type, bool isConst) noexcept : GenericIf(isConst), type_(type) {}

 private:
  KelType* type_;
};

/// Holds a copy of a `T`.
template <class T>
class KEL_EXPORT GenericValue : public GenericValueBase {
 public:
  GenericValue(T value, bool isConst)
      : GenericValueBase(typeOf<T>(), isConst), value_(std::move(value)) {}

  using GenericIf::valuePtr;
  void* valuePtr(KelType const* type) const override {
    if (type != genericIfType()) throwWrongType();
    return const_cast<T*>(&value_);
  }
  Ptr<GenericIf> genericIfClone() const override {
    return makePtr<GenericValue>(value_, isConst());
  }

 private:
  T value_;
};

/// Wraps a `bool`, a standard integer type, a `Name`, a `String8`, or a value of another class that
/// has a `_fwkType`.
template <class T>
Ptr<GenericIf> genericValue(T value, bool isConst = false) {
  return makePtr<GenericValue<T>>(std::move(value), isConst);
}

/// A copy of the value that `wrapped` holds. Throws `TypeException` if it is no `T`.
template <class T>
T valueOf(GenericIf const& wrapped) {
  return *static_cast<T const*>(wrapped.valuePtr(typeOf<T>()));
}

/// The entity that `wrapped` holds; null if either is null. Throws `TypeException` unless the
/// interface's type is `T`, or derives from it.
template <class T>
Ptr<T> entityOf(GenericIf const* wrapped) {
  return wrapped ? static_cast<T*>(wrapped->valuePtr(T::_fwkType())) : nullptr;
}

/// The descriptor of the value type `T`.
template <class T>
class ValueType final : public KelType {
 public:
  explicit ValueType(Name name) : KelType(std::move(name), nullptr) { sizeIs(sizeof(T)); }

  using KelType::genericIf;
  Ptr<GenericIf> genericIf(void const* value, bool isConst) const override {
    if (!value) GenericIf::throwTypeException(name().view());
    return genericValue(*static_cast<T const*>(value), isConst);
  }

  /// The one descriptor of `T`, which is made under `name` on the first call.
  static KelType* instance(char const* name) {
    static KelType* const type = publishType(makePtr<ValueType>(name));
    return type;
  }
};

}  // namespace Kel
