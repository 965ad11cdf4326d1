// The generic interface of an entity.
#pragma once

#include <kel/generic/GenericValue.h>

#include <string_view>

namespace Kel {

/// Serves the attributes that every entity has. An entity class derives from it to serve its own.
class KEL_EXPORT GenericIfEntity : public GenericIf {
 public:
  /// An interface of `type` that holds no entity yet.
  GenericIfEntity(KelType* type, bool isConst) noexcept : GenericIf(isConst), type_(type) {}

  /// An object that is not of the interface's type leaves it without an entity.
  void notifierIs(Ptr<PtrInterface const> const& notifier) override;

  KelType* genericIfType() const override { return type_; }
  using GenericIf::valuePtr;
  void* valuePtr(KelType const* type) const override;
  Ptr<GenericIf> attributeOp(AttributeOp const& op, Ptr<GenericIf const> const& key,
                             Ptr<GenericIf> const& value) override;
  Ptr<GenericIf> genericIfClone() const override;

  /// Null if the interface holds no entity.
  virtual Entity const* entityPtr() const noexcept { return rawNotifier(); }
  virtual Entity* entityPtr() noexcept { return rawNotifier(); }
  /// Throws `InternalException` if the interface holds no entity.
  Entity& heldEntity() const {
    if (!rawNotifier()) throwNoEntity();
    return *rawNotifier();
  }

  // What the attributes of all entity classes have in common.

  /// Throws if there is a key.
  static void checkNoKey(std::string_view attribute, Ptr<GenericIf const> const& key) {
    if (key) throwBadIndexAttrException(attribute);
  }
  /// Throws unless the request is a get without a key.
  static void checkPlainGet(std::string_view attribute, AttributeOp const& op,
                            Ptr<GenericIf const> const& key);
  /// Throws unless `key` holds a `Name`.
  static Name nameIn(Ptr<GenericIf const> const& key);

  /// Gets `current`, or sets it by calling `set` with the new value.
  template <class T, class Set>
  static Ptr<GenericIf> valueOp(std::string_view attribute, AttributeOp const& op,
                                Ptr<GenericIf const> const& key, Ptr<GenericIf> const& value,
                                bool isConst, T const& current, Set const& set) {
    checkNoKey(attribute, key);
    if (op.op == AttributeOp::Get) return genericValue(current, isConst);
    if (op.op != AttributeOp::Set) throwOpNotSupportedException(attribute, op.op, false);
    if (!value) throwTypeException(attribute);
    set(valueOf<T>(*value));
    return nullptr;
  }

 private:
  [[noreturn]] void throwNoEntity() const;

  KelType* type_;
};

}  // namespace Kel
