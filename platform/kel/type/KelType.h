// Type descriptors, and the registry in which they are found by name.
#pragma once

#include <kel/core/CopyIterator.h>
#include <kel/entity/Entity.h>
#include <kel/type/KelAttr.h>

#include <type_traits>
#include <vector>

namespace Kel {

class Dir;
class GenericIf;
namespace NboAttrLog {
class In;
}

/// The runtime's handle on a type. There is one for each type, and it is never destroyed.
/// Descriptors are filled while their library loads; after that any thread may read them.
class KEL_EXPORT KelType : public PtrInterface {
 public:
  /// It is made from `attributeQ`.
  using AttributeQIteratorConst = CopyIterator<Ptr<KelAttr>>;

  /// `base` is null for a type that has none.
  KelType(Name name, KelType* base);
  ~KelType() override;

  /// Makes an entity that has no parent and is in no directory. Throws `RangeException`, naming
  /// the type, if its entities cannot be made from a name.
  virtual Ptr<Entity> newEntity(Name const& name, Dir* dir) const;
  /// The same, from the constructor arguments at the read position of `in`.
  virtual Ptr<Entity> newEntityFromAttrLog(Ptr<NboAttrLog::In> const& in) const;
  /// Announces `child`, which its owner holds in `attr`, on `out`. Throws `RangeException` if the
  /// type has no such owned attribute, or if the owner is not on that output.
  virtual void childAttrLogIs(Ptr<KelAttr const> const& attr, Ptr<PtrInterface> const& child,
                              Ptr<NboAttrLog::Out> const& out) const;

  /// Wraps a copy of the value of this type at `value`. Throws `TypeException` for an entity type.
  virtual Ptr<GenericIf> genericIf(void const* value, bool isConst) const;
  /// Makes an entity from a `GenericIf::List_` of constructor arguments, and returns a modifiable
  /// interface to it. Throws `TypeException`, naming the type, if it cannot be made that way.
  virtual Ptr<GenericIf> genericIf(GenericIf const* arguments, bool isConst) const;
  /// A new interface of this type for the entity at a path; see `strepToValue` for what it throws.
  /// The interface holds no entity if there is none at that path.
  virtual Ptr<GenericIf> genericIfFromStrep(String8 const& strep, bool isConst) const;
  /// A new interface of this type. It holds no entity if `object` is null or of another type.
  virtual Ptr<GenericIf> genericIfForObject(PtrInterface* object, bool isConst) const;

  /// A new interface of the object's own type. Null for a null object.
  static Ptr<GenericIf> genericIf(PtrInterface* object, bool isConst);

  /// Registers `type` under its qualified name. Throws `NameInUseException` if another has it.
  static void typeNodeIs(KelType const* type, Name const& qualifiedName);
  /// The type that is registered under that name, or null.
  static KelType const* typeNode(Name const& qualifiedName);

  /// The name without its namespace.
  Name const& name() const noexcept { return attrScope_.name(); }
  KelType* base() const noexcept { return base_; }
  bool isA(KelType const* ancestor) const noexcept {
    KelType const* type = this;
    while (type && type != ancestor) type = type->base_;
    return type != nullptr;
  }

  KelAttr const& attrScope() const noexcept { return attrScope_; }
  KelAttr& attrScope() noexcept { return attrScope_; }

  /// Every attribute, the inherited ones first.
  std::vector<Ptr<KelAttr>> const& attributeQ() const noexcept { return attributeQ_; }
  /// An earlier attribute of the same name leaves the queue.
  void attributeQEnq(Ptr<KelAttr> const& attr);
  /// Queues a copy of each attribute of the base type.
  void inheritAttributes();

  std::vector<Ptr<KelType>> const& derivedTypeQ() const noexcept { return derivedTypeQ_; }
  void derivedTypeQEnq(Ptr<KelType> const& type) { derivedTypeQ_.push_back(type); }

  std::vector<Name> const& constructorArgNameQ() const noexcept { return constructorArgNameQ_; }
  void constructorArgNameQEnq(Name name) { constructorArgNameQ_.push_back(std::move(name)); }
  std::vector<Name> const& constructorArgTypeQ() const noexcept { return constructorArgTypeQ_; }
  void constructorArgTypeQEnq(Name type) { constructorArgTypeQ_.push_back(std::move(type)); }

  /// The bytes that one instance takes.
  unsigned size() const noexcept { return size_; }
  void sizeIs(unsigned size) noexcept { size_ = size; }
  bool isEntity() const noexcept { return isEntity_; }
  void isEntityIs(bool isEntity) noexcept { isEntity_ = isEntity; }
  bool hasGenericIfSupport() const noexcept { return hasGenericIfSupport_; }
  void hasGenericIfSupportIs(bool supported) noexcept { hasGenericIfSupport_ = supported; }

 private:
  KelType* base_;
  KelAttr attrScope_;
  std::vector<Ptr<KelAttr>> attributeQ_;
  std::vector<Ptr<KelType>> derivedTypeQ_;
  std::vector<Name> constructorArgNameQ_;
  std::vector<Name> constructorArgTypeQ_;
  unsigned size_ = 0;
  bool isEntity_ = false;
  bool hasGenericIfSupport_ = false;
};

/// Makes `type` immortal and known to its base type, and returns it.
KEL_EXPORT KelType* publishType(Ptr<KelType> const& type);

/// Carries the descriptor of a type that cannot have a `_fwkType` of its own: `bool`, a standard
/// integer type, from `signed char` to `unsigned long long`, or `String8`. Each descriptor is named
/// as the type is written, such as "unsigned short", but that of `String8`, which is "String".
template <class T>
struct KEL_EXPORT Builtin {
  static KelType* _fwkType();
};

extern template struct Builtin<bool>;
extern template struct Builtin<signed char>;
extern template struct Builtin<unsigned char>;
extern template struct Builtin<short>;
extern template struct Builtin<unsigned short>;
extern template struct Builtin<int>;
extern template struct Builtin<unsigned int>;
extern template struct Builtin<long>;
extern template struct Builtin<unsigned long>;
extern template struct Builtin<long long>;
extern template struct Builtin<unsigned long long>;
extern template struct Builtin<String8>;

/// The descriptor of any value or entity type.
template <class T>
inline KelType* typeOf() {
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, String8>) {
    static KelType* const type = Builtin<T>::_fwkType();  // Spares each boxed value two calls.
    return type;
  } else {
    return T::_fwkType();
  }
}

/// `object` as a `T`, or null. It answers as a `dynamic_cast` would, for less.
template <class T>
T* entityCast(PtrInterface const* object) {
  bool const matches = object && object->fwkType()->isA(T::_fwkType());
  return matches ? static_cast<T*>(const_cast<PtrInterface*>(object)) : nullptr;
}

}  // namespace Kel
