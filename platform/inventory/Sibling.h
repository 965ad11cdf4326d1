// The one implementation behind the inventory types of <inventory/Types.h>.
#pragma once

#include <kel/attrlog/StateAdapter.h>
#include <kel/entity/Dir.h>
#include <kel/entity/WeakPtr.h>

namespace Inventory {

/// The base of the power domains, which are made with a directory besides their name.
class KEL_EXPORT PowerDomain : public Kel::Entity {
 public:
  static constexpr Kel::AttributeId kParentDirId = 258;

  Kel::String8 attributeString(Kel::AttributeId id) const override;
  bool hasSameConstructorArguments(Kel::Entity const& other) const override;

  /// It is not held. Null if none was given, or if it is gone; always null in a replica.
  Kel::Dir* parentDir() const noexcept { return parentDir_.get(); }

 protected:
  PowerDomain(Kel::Name name, Kel::Dir* parentDir) noexcept
      : Entity(std::move(name)), parentDir_(parentDir) {}

 private:
  Kel::WeakPtr<Kel::Dir> parentDir_;
};

/// The state adapter of an entity that has no attribute to log. It listens only for its death.
class KEL_EXPORT SiblingAdapter : public Kel::Entity::KelNboAttrLogSa {
 public:
  void doSerializeOrphan() override;
  /// All there is to send is in the announcement.
  void doThis() override {}

 protected:
  SiblingAdapter(Kel_BitSet flags, Kel::Entity& entity, unsigned syncMode,
                 Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel);
};

/// Gives `Self`, which has a `_fwkType`, a state-adapter class of its own.
template <class Self, class Base = Kel::Entity>
class KEL_EXPORT Sibling : public Base {
 public:
  class KelNboAttrLogSa final : public SiblingAdapter {
   public:
    KelNboAttrLogSa(Kel_BitSet flags, Kel::Ptr<Sibling> const& entity, unsigned syncMode,
                    Kel::Ptr<Kel::NboAttrLog::Out> const& out, Kel::PtrInterface* msgChannel)
        : SiblingAdapter(flags, *Kel::validPtr(entity), syncMode, out, msgChannel) {}
  };

  explicit Sibling(Kel::Name name) noexcept : Base(std::move(name)) {}
  Sibling(Kel::Name name, Kel::Dir* parentDir) noexcept : Base(std::move(name), parentDir) {}

  Kel::KelType* fwkType() const override { return Self::_fwkType(); }
  bool kelHasAttrLogInterface() const override { return true; }
  Kel::Ptr<Kel::Entity::KelNboAttrLogSa> kelNboAttrLogSaIs(
      Kel::Kel_BitSet flags, unsigned syncMode, Kel::Ptr<Kel::NboAttrLog::Out> const& out,
      Kel::PtrInterface* msgChannel) override {
    return Kel::findOrCreateAdapter<KelNboAttrLogSa>(*this, flags, syncMode, out, msgChannel);
  }
};

}  // namespace Inventory
