#include <selvane/types/Descriptors.h>

#include <selvane/types/Introspection.h>

namespace Inventory {
namespace {

// Not a static with an initialiser: the introspection definition comes back here for each type.
template <class Entity>
Kel::KelType* descriptor() {
  static constinit Kel::KelType* type = nullptr;
  if (!type) defineTypeIntrospection();
  if (!type) type = Kel::publishType(Kel::makePtr<typename Entity::_Type>());
  return type;
}

}  // namespace

Kel::KelType* SelvaneCardBase::_fwkType() { return descriptor<SelvaneCardBase>(); }
Kel::KelType* FpgaPin::_fwkType() { return descriptor<FpgaPin>(); }
Kel::KelType* SelvaneSlaveCard::_fwkType() { return descriptor<SelvaneSlaveCard>(); }
Kel::KelType* SelvanePcieLinecard::_fwkType() { return descriptor<SelvanePcieLinecard>(); }
Kel::KelType* SelvanePcieFabriccard::_fwkType() { return descriptor<SelvanePcieFabriccard>(); }
Kel::KelType* SelvaneSupervisor::_fwkType() { return descriptor<SelvaneSupervisor>(); }

Kel::Ptr<Kel::Entity> SelvaneCardBase::_Type::newEntity(Kel::Name const& name,
                                                        Kel::Dir* /*dir*/) const {
  return selvaneCardBaseFactory(name);
}

Kel::Ptr<Kel::Entity> SelvanePcieLinecard::_Type::newEntity(Kel::Name const& name,
                                                            Kel::Dir* /*dir*/) const {
  return selvanePcieLinecardFactory(name);
}

Kel::Ptr<Kel::Entity> SelvanePcieFabriccard::_Type::newEntity(Kel::Name const& name,
                                                              Kel::Dir* /*dir*/) const {
  return selvanePcieFabriccardFactory(name);
}

Kel::Ptr<Kel::Entity> SelvaneSupervisor::_Type::newEntity(Kel::Name const& name,
                                                          Kel::Dir* /*dir*/) const {
  return selvaneSupervisorFactory(name);
}

}  // namespace Inventory
