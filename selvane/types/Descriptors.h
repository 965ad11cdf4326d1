// The type descriptors. Each operation is defined in the folder of the facet that it serves.
#pragma once

#include <kel/type/KelType.h>
#include <selvane/types/Tables.h>

namespace Inventory {

/// Gives a descriptor its name and its base.
template <class Entity>
class Descriptor : public Kel::KelType {
 public:
  Descriptor() : KelType(shortName(), BaseOf<Entity>::_fwkType()) {}

 private:
  static constexpr std::string_view shortName() {
    return Entity::Attr::qualifiedName.substr(Entity::Attr::qualifiedName.rfind(':') + 1);
  }
};

class SelvaneCardBase::_Type final : public Descriptor<SelvaneCardBase> {
 public:
  Kel::Ptr<Kel::Entity> newEntity(Kel::Name const& name, Kel::Dir* dir) const override;
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  void childAttrLogIs(Kel::Ptr<Kel::KelAttr const> const& attr,
                      Kel::Ptr<Kel::PtrInterface> const& child,
                      Kel::Ptr<Kel::NboAttrLog::Out> const& out) const override;
  using KelType::genericIf;
  Kel::Ptr<Kel::GenericIf> genericIf(Kel::GenericIf const* arguments, bool isConst) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

class FpgaPin::_Type final : public Descriptor<FpgaPin> {
 public:
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

class SelvaneSlaveCard::_Type final : public Descriptor<SelvaneSlaveCard> {
 public:
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  void childAttrLogIs(Kel::Ptr<Kel::KelAttr const> const& attr,
                      Kel::Ptr<Kel::PtrInterface> const& child,
                      Kel::Ptr<Kel::NboAttrLog::Out> const& out) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

class SelvanePcieLinecard::_Type final : public Descriptor<SelvanePcieLinecard> {
 public:
  Kel::Ptr<Kel::Entity> newEntity(Kel::Name const& name, Kel::Dir* dir) const override;
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  using KelType::genericIf;
  Kel::Ptr<Kel::GenericIf> genericIf(Kel::GenericIf const* arguments, bool isConst) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

class SelvanePcieFabriccard::_Type final : public Descriptor<SelvanePcieFabriccard> {
 public:
  Kel::Ptr<Kel::Entity> newEntity(Kel::Name const& name, Kel::Dir* dir) const override;
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  using KelType::genericIf;
  Kel::Ptr<Kel::GenericIf> genericIf(Kel::GenericIf const* arguments, bool isConst) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

class SelvaneSupervisor::_Type final : public Descriptor<SelvaneSupervisor> {
 public:
  Kel::Ptr<Kel::Entity> newEntity(Kel::Name const& name, Kel::Dir* dir) const override;
  Kel::Ptr<Kel::Entity> newEntityFromAttrLog(
      Kel::Ptr<Kel::NboAttrLog::In> const& in) const override;
  using KelType::genericIf;
  Kel::Ptr<Kel::GenericIf> genericIf(Kel::GenericIf const* arguments, bool isConst) const override;
  Kel::Ptr<Kel::GenericIf> genericIfForObject(Kel::PtrInterface* object,
                                              bool isConst) const override;
};

}  // namespace Inventory
