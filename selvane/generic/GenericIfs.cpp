#include <selvane/generic/GenericIfs.h>

#include <selvane/types/Descriptors.h>

namespace Inventory {
namespace {

template <class Entity>
Result interfaceFor(Kel::PtrInterface* object, bool isConst) {
  return Kel::makePtr<typename Entity::GenericIf_>(Kel::entityCast<Entity>(object), isConst);
}

template <class Entity>
Result genericIfFromArgs(Kel::GenericIf const* list, Kel::Ptr<Entity> (*factory)(Kel::Name)) {
  return Kel::KelType::genericIf(factory(Kel::onlyNameArgument(list, *Entity::_fwkType())).get(),
                                 false);
}

}  // namespace

SelvaneCardBase::GenericIf_::GenericIf_(Kel::Ptr<SelvaneCardBase> const& entity, bool isConst,
                                        Kel::KelType* type)
    : Level(type, isConst) {
  startLevel(entity);
}

Result SelvaneCardBase::_Type::genericIf(Kel::GenericIf const* arguments, bool /*isConst*/) const {
  return genericIfFromArgs(arguments, selvaneCardBaseFactory);
}

Result SelvaneCardBase::_Type::genericIfForObject(Kel::PtrInterface* object, bool isConst) const {
  return interfaceFor<SelvaneCardBase>(object, isConst);
}

FpgaPin::GenericIf_::GenericIf_(Kel::Ptr<FpgaPin> const& entity, bool isConst, Kel::KelType* type)
    : Level(type, isConst) {
  startLevel(entity);
}

Result FpgaPin::_Type::genericIfForObject(Kel::PtrInterface* object, bool isConst) const {
  return interfaceFor<FpgaPin>(object, isConst);
}

SelvaneSlaveCard::GenericIf_::GenericIf_(Kel::Ptr<SelvaneSlaveCard> const& entity, bool isConst,
                                         Kel::KelType* type)
    : Level(entity, isConst, type) {
  startLevel(entity);
}

Result SelvaneSlaveCard::_Type::genericIfForObject(Kel::PtrInterface* object, bool isConst) const {
  return interfaceFor<SelvaneSlaveCard>(object, isConst);
}

SelvanePcieLinecard::GenericIf_::GenericIf_(Kel::Ptr<SelvanePcieLinecard> const& entity,
                                            bool isConst, Kel::KelType* type)
    : Level(entity, isConst, type) {
  startLevel(entity);
}

Result SelvanePcieLinecard::_Type::genericIf(Kel::GenericIf const* arguments,
                                             bool /*isConst*/) const {
  return genericIfFromArgs(arguments, selvanePcieLinecardFactory);
}

Result SelvanePcieLinecard::_Type::genericIfForObject(Kel::PtrInterface* object,
                                                      bool isConst) const {
  return interfaceFor<SelvanePcieLinecard>(object, isConst);
}

SelvanePcieFabriccard::GenericIf_::GenericIf_(Kel::Ptr<SelvanePcieFabriccard> const& entity,
                                              bool isConst, Kel::KelType* type)
    : Level(entity, isConst, type) {
  startLevel(entity);
}

Result SelvanePcieFabriccard::_Type::genericIf(Kel::GenericIf const* arguments,
                                               bool /*isConst*/) const {
  return genericIfFromArgs(arguments, selvanePcieFabriccardFactory);
}

Result SelvanePcieFabriccard::_Type::genericIfForObject(Kel::PtrInterface* object,
                                                        bool isConst) const {
  return interfaceFor<SelvanePcieFabriccard>(object, isConst);
}

SelvaneSupervisor::GenericIf_::GenericIf_(Kel::Ptr<SelvaneSupervisor> const& entity, bool isConst,
                                          Kel::KelType* type)
    : Level(entity, isConst, type) {
  startLevel(entity);
}

Result SelvaneSupervisor::_Type::genericIf(Kel::GenericIf const* arguments,
                                           bool /*isConst*/) const {
  return genericIfFromArgs(arguments, selvaneSupervisorFactory);
}

Result SelvaneSupervisor::_Type::genericIfForObject(Kel::PtrInterface* object, bool isConst) const {
  return interfaceFor<SelvaneSupervisor>(object, isConst);
}

}  // namespace Inventory
